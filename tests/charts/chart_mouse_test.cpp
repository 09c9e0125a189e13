#include <gtest/gtest.h>
#include <QTest>

#include "charts/chart_widget.h"

namespace smartcar {
namespace {

class ChartMouse : public ::testing::Test {
  protected:
    ChartMouse() : chart(QStringLiteral("t"), 3, 4, Axis(0, 100, false), Axis(0, 130, false)) {
        chart.resize(864, 145);
        chart.show();
    }
    QPoint At(double x, double y) {
        const QRect plot = chart.PlotArea();
        return {plot.left() + static_cast<int>(x / 100 * plot.width()),
                plot.bottom() - static_cast<int>(y / 130 * plot.height())};
    }
    ChartWidget chart;
};

TEST_F(ChartMouse, ARectangleDraggedDownRightZoomsAndADoubleClickGoesBack) {
    QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, At(20, 100));
    QTest::mouseMove(&chart, At(60, 30));
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, At(60, 30));
    EXPECT_NEAR(chart.BottomAxis.Minimum(), 20, 1);
    EXPECT_NEAR(chart.BottomAxis.Maximum(), 60, 1);
    EXPECT_NEAR(chart.LeftAxis.Minimum(), 30, 2);
    EXPECT_NEAR(chart.LeftAxis.Maximum(), 100, 2);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, At(50, 50));
    EXPECT_EQ(chart.BottomAxis.Minimum(), 0);
    EXPECT_EQ(chart.BottomAxis.Maximum(), 100);
}

TEST_F(ChartMouse, ARightDragScrollsAndCanLeaveTheMinimumAboveTheNextField) {
    QTest::mousePress(&chart, Qt::RightButton, Qt::NoModifier, At(80, 50));
    QTest::mouseMove(&chart, At(20, 50));
    QTest::mouseRelease(&chart, Qt::RightButton, Qt::NoModifier, At(20, 50));
    EXPECT_NEAR(chart.BottomAxis.Minimum(), 60, 1);
    EXPECT_NEAR(chart.BottomAxis.Maximum(), 160, 1);
    EXPECT_FALSE(chart.BottomAxis.Automatic());
    // The program's next maximum below that minimum is refused, as the playback expects.
    EXPECT_THROW(chart.BottomAxis.SetMaximum(40), std::exception);
}

}  // namespace
}  // namespace smartcar

/*
 * Sends mouse events to a chart shown at a fixed size and reads the result back from its axes, its
 * menu, the clipboard and saved files. The fixture turns axis values into widget pixels, and a
 * gesture is a press, a move and a release in that order with one button. Left drags zoom, right
 * drags scroll, and a right click that does not move opens the menu. The tests after the fixture's
 * build charts of their own at extreme ranges, where the paint itself must come to an end.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <random>

#include "charts/chart_widget.h"
#include "controls/picture_menu.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

class ChartMouse : public ::testing::Test {
  protected:
    ChartMouse() : chart(QStringLiteral("t"), 3, 4, Axis(0, 100, false), Axis(0, 130, false)) {
        chart.resize(864, 145);
        chart.show();
    }
    // Pixel of an axis value, counted up from the bottom edge because widget y grows downward. It
    // assumes the starting ranges of 0 to 100 and 0 to 130, so after a zoom or a scroll it is
    // merely some place in the plot.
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
    // One pixel of a plot less than 145 high is worth about 0.9 units or more, so the vertical
    // tolerance is wider than the horizontal one.
    EXPECT_NEAR(chart.LeftAxis.Minimum(), 30, 2);
    EXPECT_NEAR(chart.LeftAxis.Maximum(), 100, 2);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, At(50, 50));
    // Compared exactly: the range from before the zoom comes back, not one worked out from pixels.
    EXPECT_EQ(chart.BottomAxis.Minimum(), 0);
    EXPECT_EQ(chart.BottomAxis.Maximum(), 100);
}

TEST_F(ChartMouse, ARightDragScrollsAndCanLeaveTheMinimumAboveTheNextField) {
    QTest::mousePress(&chart, Qt::RightButton, Qt::NoModifier, At(80, 50));
    // Dragging left by 60 units moves both ends up by 60, from 0 and 100 to 60 and 160.
    QTest::mouseMove(&chart, At(20, 50));
    QTest::mouseRelease(&chart, Qt::RightButton, Qt::NoModifier, At(20, 50));
    EXPECT_NEAR(chart.BottomAxis.Minimum(), 60, 1);
    EXPECT_NEAR(chart.BottomAxis.Maximum(), 160, 1);
    EXPECT_FALSE(chart.BottomAxis.Automatic());
    // The program's next maximum below that minimum is refused, as the playback expects.
    EXPECT_THROW(chart.BottomAxis.SetMaximum(40), std::exception);
}

TEST_F(ChartMouse, ARightClickWithoutADragOffersSavingOrCopyingTheChart) {
    chart.AddSeries(SeriesKind::Line, SeriesLook{}).Add(50, 60);
    QTest::mousePress(&chart, Qt::RightButton, Qt::NoModifier, At(50, 50));
    QTest::mouseRelease(&chart, Qt::RightButton, Qt::NoModifier, At(50, 50));
    // The release returns while the menu is still open, and the menu is found because it is a
    // child of the chart.
    auto* menu = chart.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{QString::fromUtf8("保存图片…"),
                                  QString::fromUtf8("保存图片（2 倍，打印用）…"),
                                  QString::fromUtf8("复制图片")}));
    EXPECT_EQ(chart.BottomAxis.Minimum(), 0) << "a click does not scroll";
    // Copying is the last item, as the list above requires, so a new item at the end would be
    // triggered here instead.
    menu->actions().last()->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // The copy is in device pixels, hence the screen's ratio.
    EXPECT_EQ(copied.size(), chart.size() * chart.devicePixelRatioF());
    menu->close();
}

// The saved picture is the chart as it draws itself, pixel for pixel, and twice the size
// for print.
TEST_F(ChartMouse, TheSavedPngIsTheChartsOwnDrawing) {
    chart.AddSeries(SeriesKind::Line, SeriesLook{}).Add(50, 60);
    QImage drawn(chart.size(), QImage::Format_ARGB32_Premultiplied);
    // The snapshot has to start from the same background and font. A painter on an image does not
    // take over the widget's font, so it is set by hand.
    drawn.fill(chart.palette().color(QPalette::Window));
    {
        // The painter lives in its own block so that it has finished before the image is compared.
        QPainter painter(&drawn);
        painter.setFont(chart.font());
        chart.Render(painter);
    }
    test::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "chart.png").string());
    ASSERT_EQ(SavePng(chart.Snapshot(1), path), QString());
    const QImage saved(path);
    ASSERT_EQ(saved.size(), drawn.size());
    // A loaded PNG need not have the premultiplied format of the drawing, so both are brought to
    // one format first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32),
              drawn.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(chart.Snapshot(2).size(), chart.size() * 2);
    EXPECT_NE(
        SavePng(chart.Snapshot(1), QString::fromStdString((dir.Path() / "none/x.png").string())),
        QString())
        << "a folder that does not exist: an error, no file";
    EXPECT_FALSE(QFile::exists(QString::fromStdString((dir.Path() / "none/x.png").string())));
}

QImage Paint(ChartWidget& chart) {
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Render(painter);
    return image;
}

// Zoom after zoom into ever smaller rectangles far out on the axis: every paint returns,
// and no zoom leaves a span too small for distinct labels of three decimals.
TEST(ChartZoomStorm, AThousandRandomZoomsAtLargeValuesEachPaintReturns) {
    ChartWidget chart(QStringLiteral("t"), 3, 4, Axis(999000, 1001000, false), Axis(0, 130, false));
    chart.resize(864, 145);
    chart.show();
    Series& s = chart.AddSeries(SeriesKind::Line, SeriesLook{});
    for (int f = 999000; f <= 1001000; f += 7)
        s.Add(f, f % 130);
    // A fixed seed repeats the same zooms, so a reported zoom number can be followed again.
    std::mt19937 random(11);
    for (int i = 0; i < 1000; ++i) {
        const QRect plot = chart.PlotArea();
        // Starting at least 8 pixels from the far edges leaves room for the smallest rectangle of
        // 5. Larger ones are cut off at the plot's edge below.
        std::uniform_int_distribution<> x(plot.left(), plot.right() - 8);
        std::uniform_int_distribution<> y(plot.top(), plot.bottom() - 8);
        const QPoint from(x(random), y(random));
        const int size = i % 3 == 0 ? 5 : std::uniform_int_distribution<>(5, 200)(random);
        const QPoint to(std::min(from.x() + size, plot.right()),
                        std::min(from.y() + size, plot.bottom()));
        QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_GE(chart.BottomAxis.Maximum() - chart.BottomAxis.Minimum(), 0.0099) << "zoom " << i;
        ASSERT_GE(chart.LeftAxis.Maximum() - chart.LeftAxis.Minimum(), 0.0099) << "zoom " << i;
        Paint(chart);
        // Going back after every 200 zooms lets the shrinking start again from the full range. The
        // last return follows zoom 999, so the check after the loop sees the wide axis.
        if (i % 200 == 199)
            QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, from);
    }
    EXPECT_GT(chart.BottomAxis.Minimum(), 998000);
}

TEST(ChartZoomStorm, TicksEndByCountEvenBelowTheSpacingOfDoubles) {
    // Near 1e15 neighbouring doubles are 0.125 apart, so adding a step of 0.001 changes nothing
    // and a loop that waits to pass the maximum would never end. The other ranges are very narrow,
    // very wide and empty.
    for (const auto& [low, high] : std::initializer_list<std::pair<double, double>>{
             {1e6, 1e6 + 1e-9}, {1e15, 1e15 + 0.25}, {-1e300, 1e300}, {5, 5}}) {
        ChartWidget chart(QStringLiteral("t"), 3, 4, Axis(low, high, false),
                          Axis(low, high, false));
        chart.resize(864, 145);
        Paint(chart);  // returns
    }
    EXPECT_GE(ChartZoom::SmallestSpan(1e15, 1e15), 1.0) << "coarser doubles, a wider smallest span";
}

}  // namespace
}  // namespace smartcar

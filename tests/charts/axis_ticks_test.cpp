#include "charts/axis_ticks.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>

namespace smartcar {
namespace {

// A label as the system locale writes it, from the C locale's marks.
QString Label(const char* text) {
    QString label = QString::fromLatin1(text);
    const QLocale system = QLocale::system();
    return label.replace(u',', u'\x1f')
        .replace(u'.', system.decimalPoint())
        .replace(QChar(u'\x1f'), system.groupSeparator());
}

// Where the ticks of a range fall: the step for the room a label needs, the first and the
// last tick and their labels.
TEST(AxisTicks, StepsOfOneTwoOrFiveLeaveRoomForTheLabels) {
    struct Case {
        const char* what;
        double low, high, pixels, labelPixels;
        double step;
        std::size_t count;
        double first, last;
        const char *firstLabel, *lastLabel;
    };
    const Case cases[] = {
        {"the track's rows", 0, 50, 230, 20, 5, 11, 0, 50, "0", "50"},
        {"the track's columns", -900, 900, 800, 40, 100, 19, -900, 900, "-900", "900"},
        {"a step of 2.2 rounds up to 5", 0, 22, 100, 10, 5, 5, 0, 20, "0", "20"},
        {"a step of 1.1 rounds up to 2", 0, 11, 100, 10, 2, 6, 0, 10, "0", "10"},
        {"thousandths", 0.001, 0.004, 300, 40, 0.001, 4, 0.001, 0.004, "0.001", "0.004"},
        {"never below a thousandth", 0, 0.002, 1000, 1, 0.001, 3, 0, 0.002, "0", "0.002"},
        {"a small span far from zero", 1e6, 1e6 + 0.05, 500, 60, 0.01, 6, 1e6, 1e6 + 0.05,
         "1,000,000", "1,000,000.05"},
        {"negative only", -50, -10, 200, 20, 5, 9, -50, -10, "-50", "-10"},
        {"a range inside the steps", 0.3, 9.7, 100, 20, 2, 4, 2, 8, "2", "8"},
    };
    for (const Case& c : cases) {
        const double step = NiceStep(c.high - c.low, c.pixels, c.labelPixels);
        EXPECT_DOUBLE_EQ(step, c.step) << c.what;
        const std::vector<double> ticks = TickValues(c.low, c.high, step);
        ASSERT_EQ(ticks.size(), c.count) << c.what;
        EXPECT_NEAR(ticks.front(), c.first, 1e-9) << c.what;
        EXPECT_NEAR(ticks.back(), c.last, 1e-9) << c.what;
        EXPECT_EQ(FormatAxisNumber(ticks.front()), Label(c.firstLabel)) << c.what;
        EXPECT_EQ(FormatAxisNumber(ticks.back()), Label(c.lastLabel)) << c.what;
    }
}

// An axis's labels share one format: where the widest is too wide grouped, none of them is
// grouped, and where it is too wide even so, all are in significant digits.
TEST(AxisTicks, AnAxissLabelsAreAllInOneFormat) {
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 8));
    const std::vector<double> ticks{0, 5e6, 1e7, 1.5e7, 2e7};
    const auto widest = [&](const std::vector<QString>& labels) {
        int w = 0;
        for (const QString& l : labels)
            w = std::max(w, metrics.horizontalAdvance(l));
        return w;
    };
    const std::vector<QString> grouped = AxisLabels(ticks, 5e6, metrics, 1000);
    EXPECT_EQ(grouped[1], Label("5,000,000"));
    EXPECT_EQ(grouped[4], Label("20,000,000"));

    const int ungroupedWidth = metrics.horizontalAdvance(QStringLiteral("20000000"));
    ASSERT_LE(metrics.horizontalAdvance(Label("5,000,000")), ungroupedWidth)
        << "the case needs a small label that would fit grouped";
    const std::vector<QString> ungrouped = AxisLabels(ticks, 5e6, metrics, ungroupedWidth);
    EXPECT_EQ(ungrouped[1], QStringLiteral("5000000"));
    EXPECT_EQ(ungrouped[4], QStringLiteral("20000000"));

    const std::vector<QString> digits = AxisLabels(ticks, 5e6, metrics, ungroupedWidth - 1);
    EXPECT_EQ(digits[1], QStringLiteral("5e+06"));
    EXPECT_EQ(digits[3], QStringLiteral("1.5e+07"));
    EXPECT_LE(widest(digits), ungroupedWidth);
}

// The axes' own ticks: a reversed range has none, an empty one its single value, and the
// bottom axis leaves room for its widest label.
TEST(AxisTicks, TheAxesTicksForAMapping) {
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QRect plot(0, 0, 801, 231);
    const auto bottom = [&](double low, double high) {
        return BottomAxisTicks(PlotMapping::Of(plot, low, high, 0, 50, 0), metrics);
    };
    EXPECT_TRUE(bottom(10, 0).values.empty()) << "reversed";
    EXPECT_TRUE(LeftAxisTicks(PlotMapping::Of(plot, 0, 1, 9, 3, 0), metrics).values.empty());
    EXPECT_EQ(bottom(7, 7).values, std::vector<double>{7}) << "empty";
    const AxisTicks wide = bottom(-900, 900);
    const double room = metrics.horizontalAdvance(FormatAxisNumber(900)) + 12;
    EXPECT_GE(wide.step * plot.width() / 1800, room) << "labels do not overlap";
    EXPECT_LT(NiceStep(1800, plot.width(), room / 2.5), wide.step) << "and no more room";
    EXPECT_EQ(wide.values.front(), -900);
    EXPECT_EQ(wide.values.back(), 900);
    const AxisTicks rows = LeftAxisTicks(PlotMapping::Of(plot, 0, 1, 0, 50, 0), metrics);
    EXPECT_EQ(rows.step, NiceStep(50, plot.height(), metrics.height() + 4));
}

}  // namespace
}  // namespace smartcar

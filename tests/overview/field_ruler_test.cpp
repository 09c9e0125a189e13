#include "overview/field_ruler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cmath>
#include <string>

namespace smartcar {
namespace {

// Field rulers over views of runs short and long, zoomed in and out: each tick names a
// field in view, at that field's middle; the ticks ascend by one step of 1, 2 or 5 times a
// power of ten fields, far enough apart for their labels.
TEST(FieldRuler, TicksNameFieldsInViewAtTheirMiddleAndLeaveRoomForLabels) {
    const QFontMetrics metrics(QApplication::font());
    struct Case {
        std::int32_t first, last;
        double from, to;  // the view, or the whole run when from == to
        int width;
    };
    const Case cases[] = {
        {1, 600, 0, 0, 1600},
        {1, 3000, 1500, 1601, 1600},
        {1, 3000, 1500, 1510, 1600},
        {1, 3000, 1500, 1510, 60},
        {7, 7, 0, 0, 1600},
        {1, 2147483647, 0, 0, 1600},
        {2147483000, 2147483647, 0, 0, 300},
        {1, 1000000, 0, 0, 1366},
    };
    for (const Case& c : cases) {
        FieldAxis axis;
        axis.SetRun(std::pair{c.first, c.last});
        if (c.from != c.to)
            axis.SetView(c.from, c.to);
        const auto [from, to] = axis.View();
        const std::string where = std::to_string(c.first) + "–" + std::to_string(c.last) +
                                  " view " + std::to_string(from) + "–" + std::to_string(to) +
                                  " at " + std::to_string(c.width);
        const FieldRulerTicks ruler = FieldTicks(axis, 10, c.width, metrics);
        const double power = std::pow(10.0, std::floor(std::log10(ruler.step)));
        const double factor = ruler.step / power;
        EXPECT_TRUE(factor == 1 || factor == 2 || factor == 5) << where << " step " << ruler.step;
        EXPECT_GE(ruler.step, 1) << where;
        ASSERT_FALSE(ruler.ticks.empty() && c.width >= 300) << where;
        for (std::size_t k = 0; k < ruler.ticks.size(); ++k) {
            const FieldTick& t = ruler.ticks[k];
            EXPECT_GE(t.field, c.first) << where;
            EXPECT_LE(t.field, c.last) << where;
            EXPECT_EQ(std::fmod(static_cast<double>(t.field), ruler.step), 0) << where;
            EXPECT_EQ(t.x, axis.XOfField(t.field + 0.5, 10, c.width)) << where;
            EXPECT_GE(t.x, 10) << where;
            EXPECT_LT(t.x, 10 + c.width) << where;
            if (k > 0) {
                const FieldTick& before = ruler.ticks[k - 1];
                EXPECT_EQ(t.field - before.field, ruler.step) << where;
                EXPECT_GE(t.x - before.x, metrics.horizontalAdvance(QString::number(t.field)))
                    << where << " ticks at " << before.x << " and " << t.x;
            }
        }
    }
}

TEST(FieldRuler, SpanTextNamesTheFirstAndLastFieldShown) {
    FieldAxis axis;
    EXPECT_TRUE(FieldSpanText(axis).isEmpty()) << "no run, no span";
    axis.SetRun(std::pair{1, 3000});
    EXPECT_EQ(FieldSpanText(axis).toStdString(), "第 1 – 3000 场 · 3000 场");
    axis.SetView(1500, 1601);
    EXPECT_EQ(FieldSpanText(axis).toStdString(), "第 1500 – 1600 场 · 101 场");
    axis.SetView(1499.5, 1510.25);  // parts of fields count as shown
    EXPECT_EQ(FieldSpanText(axis).toStdString(), "第 1499 – 1510 场 · 12 场");
    axis.SetRun(std::pair{2147483647, 2147483647});
    axis.ShowWholeRun();
    EXPECT_EQ(FieldSpanText(axis).toStdString(), "第 2147483647 – 2147483647 场 · 1 场");
}

}  // namespace
}  // namespace smartcar

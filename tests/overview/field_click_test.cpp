#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>

#include "overview/run_strip.h"
#include "overview/value_plot.h"
#include "support/made_up_run.h"

namespace smartcar {
namespace {

// A click at any pixel column of the strip or a plot lands on a field drawn in that column,
// and a click at the middle of a field (where the ruler puts its number) on that field:
// over the whole run and zoomed in to a hundred and to a dozen fields.
template <class View>
void ClickEveryColumn(View& view, const QRect& area, int y, const char* what) {
    const auto [from, to] = view.View();
    const std::string where =
        std::string(what) + " view " + std::to_string(from) + "–" + std::to_string(to);
    QSignalSpy chosen(&view, &View::FieldChosen);
    for (int x = area.left(); x <= area.right(); ++x) {
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        ASSERT_EQ(chosen.count(), 1) << where << " x " << x;
        const auto field = chosen.takeFirst().at(0).toInt();
        EXPECT_LE(view.XOfField(field), x) << where << " x " << x << " chose " << field;
        EXPECT_GE(view.XOfField(field + 1.0), x) << where << " x " << x << " chose " << field;
    }
    // Where a field is a pixel or more wide, a click on its number is a click on it (over
    // the whole run a column holds several fields, and the one at its middle is chosen).
    if (to - from > area.width())
        return;
    for (int f = static_cast<int>(std::ceil(from)); f + 1 <= to; ++f) {
        const int x = view.XOfField(f + 0.5);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        ASSERT_EQ(chosen.count(), 1) << where;
        EXPECT_EQ(chosen.takeFirst().at(0).toInt(), f) << where << " the number's middle";
    }
}

TEST(FieldClick, ClicksLandOnTheFieldUnderThePointerAtEveryZoom) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= 3000; ++f)
        fields.push_back(f);
    const auto model = test::MadeUpRun(fields, fields,
                                       [](std::int32_t f) { return test::SpeedAndSum(f % 90, f); });
    RunStrip strip;
    strip.resize(1000, 220);
    strip.SetModel(model);
    ValuePlot plot;
    plot.resize(700, 200);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}});
    for (const auto& [from, to] : {std::pair{0.0, 0.0}, {1500.0, 1601.0}, {1500.0, 1512.0}}) {
        if (from != to) {
            strip.SetView(from, to);
            plot.SetView(from, to);
        } else {
            plot.SetView(1, 3001);
        }
        const QRect lane = strip.LaneRect(RunStrip::Lane::Speed);
        ClickEveryColumn(strip, lane, lane.center().y(), "strip");
        // A click moves no view: the plot asks the strip for zooms, not for clicks.
        const QRect area = plot.PlotRect();
        ClickEveryColumn(plot, area, area.center().y(), "plot");
    }
}

}  // namespace
}  // namespace smartcar

// The markers and marks a long line shows, found from its summaries and a column at a time,
// against walking every point as added back from the last.
#include <gtest/gtest.h>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "charts/axis_ticks.h"
#include "charts/shown_markers.h"

namespace smartcar {
namespace {

// The simple reference. Going backwards, the first point met at a pixel is the one drawn last
// there, and later meetings are dropped; reversing restores drawing order. Pixels A, B, A are met
// as A, B and come out as B, A.
ShownMarkers EveryPointWalked(const LinePoints& line, const PlotMapping& map, bool withMarks) {
    ShownMarkers shown;
    std::set<std::pair<int, int>> drawn;
    std::set<std::tuple<int, int, QString>> marked;
    const std::vector<ChartPoint> all = line.SpeltOut();
    for (auto p = all.rbegin(); p != all.rend(); ++p) {
        if (!map.Inside(p->x, p->y))
            continue;
        const QPoint at = map.At(p->x, p->y);
        // A marker also needs its pixel inside the plot and is told apart by pixel alone. A mark
        // needs only its value in range and is told apart by its text too, so 3 and 3.01 at one
        // pixel give two marks.
        if (map.plot.contains(at) && drawn.emplace(at.x(), at.y()).second)
            shown.markers.push_back(at);
        if (withMarks && marked.emplace(at.x(), at.y(), FormatAxisNumber(p->x)).second)
            shown.marks.push_back({at, FormatAxisNumber(p->x)});
    }
    std::reverse(shown.markers.begin(), shown.markers.end());
    std::reverse(shown.marks.begin(), shown.marks.end());
    return shown;
}

struct Case {
    const char* what;
    QRect plot;
    double xmin, xmax, ymin, ymax;
    std::function<void(LinePoints&, std::mt19937&)> fill;
};

// A speed-like value: few distinct values over long stretches.
double FewValues(int i) {
    // Gives 40 to 70, each once in any 31 consecutive i: 1, 2 and 3 give 54, 68 and 51. The LL is
    // needed because 300000 * 7919 is about 2.4 billion, too large for a 32-bit int.
    return 40 + static_cast<int>(i * 7919LL % 31);
}

TEST(ShownMarkers, AreWhatWalkingEveryPointShows) {
    const Case cases[] = {
        {"few values, whole line in view", QRect(10, 5, 300, 200), 1, 300000, 0, 130,
         [](LinePoints& l, std::mt19937&) {
             for (int i = 1; i <= 300000; ++i)
                 l.Add(i, FewValues(i));
         }},
        {"few values, some above and below the value range", QRect(0, 0, 257, 120), 1, 300000, 45,
         60,
         [](LinePoints& l, std::mt19937&) {
             // The range of 45 to 60 leaves out 15 of the 31 values, so a stretch of the line
             // holds both shown and hidden points.
             for (int i = 1; i <= 300000; ++i)
                 l.Add(i, FewValues(i));
         }},
        {"many values, stretches of few between", QRect(0, 0, 301, 211), 0, 200000, 0, 100,
         [](LinePoints& l, std::mt19937& r) {
             std::uniform_real_distribution<> any(0, 100);
             for (int i = 0; i < 200000; ++i)
                 l.Add(i, (i / 5000) % 2 == 0 ? any(r) : FewValues(i));
         }},
        {"a zoomed range cutting spans", QRect(0, 0, 400, 150), 1000.5, 93000.2, 0, 130,
         [](LinePoints& l, std::mt19937&) {
             // The integer division repeats each y three times in a row. The x range starts and
             // ends between two points, so spans are cut at both ends.
             for (int i = 1; i <= 120000; ++i)
                 l.Add(i, FewValues(i / 3));
         }},
        {"columns of tens of thousands of points", QRect(0, 0, 9, 100), 0, 200000, 0, 130,
         [](LinePoints& l, std::mt19937&) {
             for (int i = 0; i <= 200000; ++i)
                 l.Add(i, FewValues(i));
         }},
        {"many values sharing a row", QRect(0, 0, 300, 12), 0, 100000, -5000, 5000,
         [](LinePoints& l, std::mt19937& r) {
             // Up to 121 different values, all within -15 to 15, while one of the 12 rows stands
             // for more than 800 units. Many values therefore end in the same pixel.
             std::uniform_int_distribution<> any(-60, 60);
             for (int i = 0; i < 100000; ++i)
                 l.Add(i, any(r) / 4.0);
         }},
        {"repetitions at one x among the points", QRect(0, 0, 100, 100), 0, 50000, 0, 130,
         [](LinePoints& l, std::mt19937& r) {
             std::uniform_int_distribution<> times(0, 9);
             for (int i = 0; i < 50000; ++i) {
                 l.Add(i, 40 + i % 5);
                 if (i % 997 == 0) {
                     // Zero rounds are possible too; then the lone 10 below is all that follows
                     // the point at this x.
                     for (int k = times(r); k > 0; --k) {
                         l.Add(i, 10);
                         l.Add(i, 120);
                     }
                     l.Add(i, 10);  // a pass broken off: 10 is drawn last
                 }
             }
         }},
    };
    for (const Case& test : cases) {
        LinePoints line;
        std::mt19937 random(11);
        test.fill(line, random);
        const PlotMapping map =
            PlotMapping::Of(test.plot, test.xmin, test.xmax, test.ymin, test.ymax, 0);
        EXPECT_EQ(ShownMarkersOf(line, map, false).markers,
                  EveryPointWalked(line, map, false).markers)
            << test.what;
    }
}

TEST(ShownMarkers, WithMarksEveryPointIsWalked) {
    // Marks tell points apart by x, so no summary stands for them.
    LinePoints line;
    for (int i = 0; i < 20000; ++i) {
        // Integer division gives four points to each x, and the extra one below makes some of them
        // five. Over 50 x values share a column, each with its own label.
        line.Add(i / 4, FewValues(i));
        if (i % 997 == 0)
            line.Add(i / 4, 40);
    }
    const PlotMapping map = PlotMapping::Of(QRect(0, 0, 90, 100), 0, 5000, 0, 130, 0);
    const ShownMarkers reference = EveryPointWalked(line, map, true);
    const ShownMarkers shown = ShownMarkersOf(line, map, true);
    EXPECT_EQ(shown.markers, reference.markers);
    // Checked with ASSERT because the loop below indexes both lists by the reference's size.
    ASSERT_EQ(shown.marks.size(), reference.marks.size());
    for (std::size_t i = 0; i < reference.marks.size(); ++i) {
        EXPECT_EQ(shown.marks[i].at, reference.marks[i].at);
        EXPECT_EQ(shown.marks[i].text, reference.marks[i].text);
    }
}

TEST(ShownMarkers, FollowPointsPutInBeforeTheEndAfterAFirstDrawing) {
    // The summaries of spans after an inserted point hold other points then.
    LinePoints line;
    for (int i = 0; i < 100000; i += 2)
        line.Add(i, FewValues(i));
    const PlotMapping map = PlotMapping::Of(QRect(0, 0, 120, 100), 0, 100000, 0, 130, 0);
    // This first call has to come before the inserts, so that summaries made for the old points
    // exist and can go stale.
    ASSERT_EQ(ShownMarkersOf(line, map, false).markers, EveryPointWalked(line, map, false).markers);
    // Puts 1000 points between the even x values, at a y the line did not have before; the one at
    // x = 31 then shifts nearly everything stored. A span still described by its old summary would
    // miss these markers.
    for (int i = 60001; i < 62000; i += 2)
        line.Add(i, 5);
    line.Add(31, 125);
    EXPECT_EQ(ShownMarkersOf(line, map, false).markers, EveryPointWalked(line, map, false).markers);
    line.Clear();
    // The refilled line is shorter and has the single value 70, so anything kept from before the
    // clear would show up as extra markers.
    for (int i = 0; i < 5000; ++i)
        line.Add(i, 70);
    EXPECT_EQ(ShownMarkersOf(line, map, false).markers, EveryPointWalked(line, map, false).markers);
}

}  // namespace
}  // namespace smartcar

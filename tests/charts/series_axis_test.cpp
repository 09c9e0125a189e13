/*
 * Checks the rules that charts rely on in their data and scales: the order and compact storage of
 * points, the limits of an axis and the text of its numbers. Points go in through Add, often with
 * x going back, and are read as the full sequence, as a count or as what is stored. Storage is
 * compared with simple references, a sorted vector and a plain loop for least and greatest. Axis
 * limits are set directly or taken from the series through a chart. Random input has fixed seeds,
 * so a failure comes back on the next run.
 */
#include <gtest/gtest.h>
#include <QLocale>
#include <algorithm>
#include <random>

#include "charts/axis.h"
#include "charts/chart_widget.h"
#include "charts/line_points.h"
#include "charts/series.h"
#include "records/error.h"
#include "support/failure_of.h"

namespace smartcar {
namespace {

// Returns a copy, as the series ends with the call. With readBetween, Points() is called after
// each add, so whatever a read prepares has to keep up with the next insert.
std::vector<ChartPoint> Ordered(SeriesKind kind, const std::vector<ChartPoint>& added,
                                bool readBetween) {
    Series s(kind, SeriesLook{});
    for (const auto& p : added) {
        s.Add(p.x, p.y);
        if (readBetween)
            s.Points();  // an earlier read must not disturb later inserts
    }
    return s.Points();
}

TEST(Series, KeepsAscendingXWithEqualXInTheOrderAdded) {
    struct Case {
        const char* what;
        std::vector<ChartPoint> added;
        std::vector<ChartPoint> ordered;
    };
    // In the falling run, 95, 94 and 93 each go in front of the one before, and 100 then lands
    // between 95 and 105. In the re-played field the second 11 goes behind the first and before
    // 12, so arrival order decides only among equal x.
    const Case table[] = {
        {"rising", {{1, 0}, {2, 0}, {3, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
        {"equal x keep arrival order", {{5, 1}, {5, 2}, {5, 3}}, {{5, 1}, {5, 2}, {5, 3}}},
        {"a falling run lands before the held points",
         {{105, 7}, {106, 7}, {107, 7}, {95, 7}, {94, 7}, {93, 7}, {100, 7}},
         {{93, 7}, {94, 7}, {95, 7}, {100, 7}, {105, 7}, {106, 7}, {107, 7}}},
        {"a later equal x goes after the held ones",
         {{0, 50}, {70, 50}, {11, 50}, {0, 60}, {70, 60}, {12, 60}},
         {{0, 50}, {0, 60}, {11, 50}, {12, 60}, {70, 50}, {70, 60}}},
        {"a re-played field",
         {{10, 1}, {11, 2}, {12, 3}, {11, 9}},
         {{10, 1}, {11, 2}, {11, 9}, {12, 3}}},
    };
    for (const auto& c : table) {
        for (SeriesKind kind : {SeriesKind::Line, SeriesKind::Point}) {
            for (bool readBetween : {false, true}) {
                EXPECT_EQ(Ordered(kind, c.added, readBetween), c.ordered)
                    << c.what << (kind == SeriesKind::Line ? " (line)" : " (point)")
                    << (readBetween ? ", read between adds" : "");
            }
        }
    }
}

// Points added again and again at one x are counted, not stored; reading them back must
// still give every point as added, whatever breaks the repetition off and wherever.
TEST(Series, RepeatedPointsReadBackAsAdded) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        Series s(SeriesKind::Line, SeriesLook{});
        std::vector<ChartPoint> expected;
        const int adds = std::uniform_int_distribution<>(1, 60)(random);
        for (int i = 0; i < adds; ++i) {
            // Few distinct x and y, so repetitions start, go on and break all the time.
            const ChartPoint p{static_cast<double>(std::uniform_int_distribution<>(0, 3)(random)),
                               static_cast<double>(std::uniform_int_distribution<>(0, 2)(random))};
            s.Add(p.x, p.y);
            // upper_bound finds the place behind all points of equal x, which is the order a
            // series promises: x = 1 put into 0, 1, 1, 2 goes to index 3.
            expected.insert(std::upper_bound(
                                expected.begin(), expected.end(), p,
                                [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; }),
                            p);
            // Reading at adds 0, 7, 14 and so on catches repetitions half-way, and the adds after
            // it must carry on correctly from there.
            if (i % 7 == 0) {
                ASSERT_EQ(s.Points(), expected) << "trial " << trial << ", add " << i;
            }
        }
        ASSERT_EQ(s.Points(), expected) << "trial " << trial;
        ASSERT_EQ(s.Count(), expected.size());
    }
}

TEST(Series, AHistoryOfRepeatedPointsStoresEachOnce) {
    Series setpoint(SeriesKind::Line, SeriesLook{});
    Series centre(SeriesKind::Line, SeriesLook{});
    for (int f = 1; f <= 1000; ++f) {
        setpoint.Add(0, 50);
        setpoint.Add(70, 50);
        // At f = 60 this is (70, 50) once more, so it is counted but not stored again.
        setpoint.Add(f + 10, 50);
        centre.Add(0, 0);
        centre.Add(0, 50);
    }
    EXPECT_EQ(setpoint.Count(), 3000u);
    EXPECT_EQ(setpoint.Line().Stored().size(), 1001u);  // x = 0 and 11 .. 1010, 70 among them
    EXPECT_EQ(centre.Count(), 2000u);
    EXPECT_EQ(centre.Line().Stored().size(), 2u);
    centre.Add(0, 7);  // breaks the alternation off after a whole pass
    EXPECT_EQ(centre.Points().size(), 2001u);
    EXPECT_EQ(centre.Points().back(), (ChartPoint{0, 7}));
    // Even indexes hold y = 0 and odd ones 50 up to index 1999; the point that broke the
    // alternation off is at 2000.
    EXPECT_EQ(centre.Points()[1998], (ChartPoint{0, 0}));
}

// The extent of y over stored points, from block summaries where whole blocks lie within,
// equals the points' own least and greatest, also after a point is put in among the blocks
// already summarised (a history whose x went back) and after a clear.
TEST(Series, TheExtentOfStoredPointsFollowsInsertsAmongSummarisedBlocks) {
    LinePoints line;
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
        line.Add(i, std::uniform_real_distribution<>(-50, 50)(random));
    // The reference for a half-open range. It starts from p[first], so the range must hold at
    // least one point.
    const auto plain = [&line](std::size_t first, std::size_t end) {
        const auto& p = line.Stored();
        double lo = p[first].y, hi = p[first].y;
        for (std::size_t i = first; i < end; ++i) {
            lo = std::min(lo, p[i].y);
            hi = std::max(hi, p[i].y);
        }
        return std::pair(lo, hi);
    };
    const auto check = [&](const char* when) {
        const std::size_t n = line.Stored().size();
        for (const auto& [first, end] : {std::pair<std::size_t, std::size_t>{0, n},
                                         {1, n - 1},
                                         {63, 65},
                                         {64, 128},
                                         {100, 1900},
                                         {n - 1, n},
                                         {500, 501}}) {
            EXPECT_EQ(line.StoredYExtent(first, end), plain(first, end))
                << when << ": " << first << " .. " << end;
        }
    };
    check("appended");
    // Goes to index 701, between x = 700 and 701; the next insert, at index 11, moves it and all
    // behind it on by one. Both y values lie far outside -50 to 50, so a summary left as it was
    // would give a wrong extent.
    line.Add(700.5, 1000);  // lands among summarised blocks
    line.Add(10.5, -1000);
    check("inserted");
    EXPECT_EQ(line.StoredYExtent(0, line.Stored().size()), std::pair(-1000.0, 1000.0));
    line.Clear();
    for (int i = 0; i < 300; ++i)
        line.Add(i, i % 7);
    check("cleared and filled again");
}

TEST(Series, CountsAndClears) {
    Series s(SeriesKind::Line, SeriesLook{});
    // The smaller x is added last, so MinX and MaxX cannot simply be the first and last point
    // added.
    s.Add(3, 1);
    s.Add(-2, 1);
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.MinX(), -2);
    EXPECT_EQ(s.MaxX(), 3);
    s.Clear();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_TRUE(s.Points().empty());
}

// Turns a setter's outcome into text, so that refusals and acceptances are compared in the same
// way.
std::string Refusal(const std::function<void()>& setting) {
    const std::string message = test::FailureOf(setting);
    return message == "(no error)" ? "(accepted)" : message;
}

TEST(Axis, RefusesAMinimumAboveTheMaximumAndChangesNothing) {
    Axis axis(0, 50, false);
    // Each setter checks its value against the other limit as it stands and throws before changing
    // anything, so the range is still 0 to 50 after both refusals.
    EXPECT_EQ(Refusal([&] { axis.SetMinimum(51); }), "Axis Minimum Value must be <= Maximum");
    EXPECT_EQ(Refusal([&] { axis.SetMaximum(-1); }), "Axis Maximum Value must be >= Minimum");
    EXPECT_EQ(axis.Minimum(), 0);
    EXPECT_EQ(axis.Maximum(), 50);
    EXPECT_EQ(Refusal([&] { axis.SetMinimum(50); }), "(accepted)") << "equal is accepted";
    EXPECT_EQ(Refusal([&] { axis.SetMaximum(50); }), "(accepted)");
    // From the start window to a far one: maximum first works, minimum first is refused.
    Axis start(0, 50, false);
    // 1001 is above the present maximum of 50. A window moving up must set its maximum first and,
    // by the same rule, one moving down its minimum: from 0 to 50, a maximum of -10 would be
    // refused.
    EXPECT_EQ(Refusal([&] { start.SetMinimum(1001); }), "Axis Minimum Value must be <= Maximum");
    start.SetMaximum(1051);
    start.SetMinimum(1001);
    EXPECT_EQ(start.Minimum(), 1001);
}

TEST(Axis, AutomaticTakesTheRangeAtDrawingAndKeepsItWhenSwitchedOff) {
    ChartWidget chart(QStringLiteral("t"), 3, 4, Axis(0, 25, false), Axis(0, 130, false));
    Series& a = chart.AddSeries(SeriesKind::Line, SeriesLook{});
    Series& b = chart.AddSeries(SeriesKind::Line, SeriesLook{});
    chart.BottomAxis.SetAutomatic(true);
    EXPECT_EQ(chart.BottomAxis.Minimum(), 0) << "switching changes neither value";
    EXPECT_EQ(chart.BottomAxis.Maximum(), 25);
    chart.ApplyAutomaticRanges();
    EXPECT_EQ(chart.BottomAxis.Maximum(), 0) << "no points: 0 .. 0";
    // The least x comes from one series and the greatest from the other, so the range has to span
    // both.
    a.Add(-5, 1);
    b.Add(80, 1);
    chart.ApplyAutomaticRanges();
    EXPECT_EQ(chart.BottomAxis.Minimum(), -5);
    EXPECT_EQ(chart.BottomAxis.Maximum(), 80);
    chart.BottomAxis.SetAutomatic(false);
    // With automatic off, applying the ranges leaves the axis alone, and the point at 500 stays
    // out of view.
    a.Add(500, 1);
    chart.ApplyAutomaticRanges();
    EXPECT_EQ(chart.BottomAxis.Maximum(), 80) << "kept until set";
}

TEST(Axis, TheUserRangeIsUndoneToWhatTheProgramSet) {
    Axis axis(0, 50, false);
    // Limits given the wrong way round are swapped, not refused as the single setters would do.
    axis.SetUserRange(200, 100);
    EXPECT_EQ(axis.Minimum(), 100);
    EXPECT_EQ(axis.Maximum(), 200);
    axis.RestoreProgramRange();
    EXPECT_EQ(axis.Minimum(), 0);
    EXPECT_EQ(axis.Maximum(), 50);
}

TEST(FormatAxisNumber, GroupsThousandsAndDropsZeroDecimals) {
    const std::pair<double, const char*> table[] = {
        {0, "0"},     {1234, "1,234"},    {-99999, "-99,999"},
        {2.5, "2.5"}, {1.23456, "1.235"}, {50, "50"}};
    for (const auto& [value, text] : table) {
        // The system locale decides the separator; compare against it with the C locale's
        // own marks replaced.
        QString expected = QString::fromLatin1(text);
        const QLocale system = QLocale::system();
        // The comma is parked as a control character because a locale may use the two marks the
        // other way round. Replaced directly, 1,234 would become 1.234 and then 1,234 again, where
        // 1.234 is expected.
        expected.replace(u',', u'\x1f')
            .replace(u'.', system.decimalPoint())
            .replace(QChar(u'\x1f'), system.groupSeparator());
        EXPECT_EQ(FormatAxisNumber(value), expected) << text;
    }
}

}  // namespace
}  // namespace smartcar

#include "overview/field_axis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace smartcar {
namespace {

using Span = std::pair<double, double>;
using Ends = std::optional<std::pair<std::int32_t, std::int32_t>>;

FieldAxis AxisOver(Ends ends, std::optional<Span> view = std::nullopt) {
    FieldAxis axis;
    axis.SetRun(ends);
    if (view)
        axis.SetView(view->first, view->second);
    return axis;
}

// A view asked for is kept within the run: never wider than the run, never past its ends;
// with no run known nothing is clamped.
TEST(FieldAxis, AViewStaysWithinTheRun) {
    struct Case {
        Ends ends;
        Span asked, shown;
    } cases[] = {
        {std::pair(1, 1000), {100, 200}, {100, 200}},
        {std::pair(1, 1000), {-50, 50}, {1, 101}},       // past the start: moved in
        {std::pair(1, 1000), {950, 1100}, {851, 1001}},  // past the end: moved in
        {std::pair(1, 1000), {-500, 5000}, {1, 1001}},   // wider than the run: the run
        {std::pair(1, 1000), {10, 13}, {10, 13}},        // narrow spans are the caller's
        {std::pair(7, 7), {0, 100}, {7, 8}},             // one field
        {std::nullopt, {-50, 50}, {-50, 50}},            // nothing known yet
        {std::pair(0, INT32_MAX - 1), {-1e12, 1e12}, {0, 2147483647.0}},
        {std::pair(INT32_MIN, INT32_MAX),
         {2147483000.0, 2147484000.0},
         {2147482648.0, 2147483648.0}},
    };
    for (const Case& c : cases) {
        const FieldAxis axis = AxisOver(c.ends, c.asked);
        EXPECT_EQ(axis.View(), c.shown) << c.asked.first << " .. " << c.asked.second;
        EXPECT_FALSE(axis.ShowsWholeRun());
    }
}

// The wheel: in about the pointer's field (which stays put) down to ten fields, out up to the
// whole run, and at the ends the view is pushed back inside rather than widened past them.
TEST(FieldAxis, ZoomStopsAtTenFieldsAndAtTheRunsEnds) {
    struct Case {
        Ends ends;
        Span view;
        double at;
        double steps;
        Span zoomed;
    } cases[] = {
        {std::pair(1, 1000), {1, 1001}, 501, 1, {101, 901}},  // 0.8 of 1000, about 501
        {std::pair(1, 1000), {101, 901}, 501, -1, {1, 1001}},
        {std::pair(1, 1000), {491, 511}, 501, 10, {496, 506}},     // no deeper than 10
        {std::pair(1, 1000), {1, 101}, 1, -3, {1, 196.3125}},      // out at the start
        {std::pair(1, 1000), {901, 1001}, 1001, -20, {1, 1001}},   // out past both: the run
        {std::pair(1, 1000), {981, 1001}, 1000, -1, {976, 1001}},  // at the end, pushed in
        {std::pair(5, 7), {5, 8}, 6, 5, {5, 8}},                   // fewer than 10: all of it
        {std::pair(7, 7), {7, 8}, 7.5, -4, {7, 8}},                // one field
        {std::pair(0, INT32_MAX - 1), {0, 2147483647.0}, 0, 200, {0, 10}},
        // A touchpad's tenth of a notch zooms a tenth as much: 0.8^0.1 of 1000.
        {std::pair(1, 1000), {1, 1001}, 1, 0.1, {1, 978.93276854}},
    };
    for (const Case& c : cases) {
        const FieldAxis axis = AxisOver(c.ends, c.view);
        const auto [from, to] = axis.ZoomedAbout(c.at, c.steps);
        EXPECT_NEAR(from, c.zoomed.first, 1e-6)
            << c.view.first << " .. " << c.view.second << " by " << c.steps << " at " << c.at;
        EXPECT_NEAR(to, c.zoomed.second, 1e-6)
            << c.view.first << " .. " << c.view.second << " by " << c.steps << " at " << c.at;
    }
}

// A drag keeps the span and stops at the ends; a field landing past the view moves it just
// far enough.
TEST(FieldAxis, PanAndHoldingAFieldKeepTheSpan) {
    const FieldAxis axis = AxisOver(std::pair(1, 1000), Span{401, 501});
    EXPECT_EQ(axis.PannedFrom(401, 100, 100), (Span{301, 401}));  // a pixel a field
    EXPECT_EQ(axis.PannedFrom(401, -50, 100), (Span{451, 551}));
    EXPECT_EQ(axis.PannedFrom(401, 10000, 100), (Span{1, 101}));
    EXPECT_EQ(axis.PannedFrom(401, -10000, 100), (Span{901, 1001}));
    EXPECT_EQ(axis.Holding(450), (Span{401, 501}));
    EXPECT_EQ(axis.Holding(600), (Span{501, 601}));
    EXPECT_EQ(axis.Holding(150), (Span{150, 250})) << "a field before the view";
    EXPECT_EQ(axis.Holding(400), (Span{400, 500}));
}

// The whole run follows the ends as they move until a view is set; a view set stays put.
TEST(FieldAxis, TheWholeRunFollowsItsEnds) {
    FieldAxis axis;
    EXPECT_TRUE(axis.ShowsWholeRun());
    EXPECT_EQ(axis.View(), (Span{0, 1})) << "nothing known";
    axis.SetRun(std::pair(1, 30));
    EXPECT_EQ(axis.View(), (Span{1, 31}));
    axis.SetRun(std::pair(1, 40));
    EXPECT_EQ(axis.View(), (Span{1, 41}));
    EXPECT_TRUE(axis.SetView(5, 15));
    EXPECT_FALSE(axis.SetView(5, 15)) << "unchanged";
    axis.SetRun(std::pair(1, 50));
    EXPECT_EQ(axis.View(), (Span{5, 15}));
    axis.SetRun(std::pair(1, 10));
    EXPECT_EQ(axis.View(), (Span{1, 11})) << "narrowed: within the run again";
    axis.ShowWholeRun();
    EXPECT_EQ(axis.View(), (Span{1, 11}));
}

// Field and pixel: a column stands for the field under its middle, a field begins at the
// column its number maps to, and the two agree at every zoom, also at 2^31 - 1 fields.
TEST(FieldAxis, FieldsAndPixelsAgree) {
    struct Case {
        Ends ends;
        Span view;
        int left, width;
    } cases[] = {
        {std::pair(1, 12), {1, 13}, 58, 120},         // ten columns a field
        {std::pair(1, 1000), {1, 1001}, 0, 700},      // several fields a column
        {std::pair(1, 1000), {96.6, 98.9}, 10, 643},  // fractions
        {std::pair(7, 7), {7, 8}, 0, 1},              // one field, one column
        {std::pair(0, INT32_MAX - 1), {0, 2147483647.0}, 0, 1920},
    };
    for (const Case& c : cases) {
        const FieldAxis axis = AxisOver(c.ends, c.view);
        EXPECT_EQ(axis.FieldAtX(c.left, c.left, c.width),
                  static_cast<std::int32_t>(c.view.first +
                                            0.5 * (c.view.second - c.view.first) / c.width));
        std::int32_t before = INT32_MIN;
        for (int x = c.left; x < c.left + c.width; ++x) {
            const std::int32_t f = axis.FieldAtX(x, c.left, c.width);
            ASSERT_GE(f, before) << "columns ascend";
            before = f;
            // The field begins at or before the column and ends after it.
            ASSERT_LE(axis.XOfField(f, c.left, c.width), x) << "column " << x;
            ASSERT_GT(axis.XOfField(f + 1.0, c.left, c.width), x - 1) << "column " << x;
        }
        EXPECT_LE(before, c.ends->second) << "the last column is in the run";
    }
}

}  // namespace
}  // namespace smartcar

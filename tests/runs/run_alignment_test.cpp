/*
 * Checks the offset between two runs' field numbers, on made-up runs whose speeds alone decide
 * where each starts moving.
 */
#include "runs/run_alignment.h"

#include <gtest/gtest.h>
#include <vector>

#include "support/made_up_run.h"

namespace smartcar {
namespace {

// A run from field `first` on, each with its speed (none: a record that failed).
std::shared_ptr<RunModel> RunOf(std::int32_t first, std::vector<std::optional<int>> speeds) {
    // Numbers run on without gaps from first, so f - first below finds a field's speed again.
    std::vector<std::int32_t> fields;
    for (std::size_t i = 0; i < speeds.size(); ++i)
        fields.push_back(first + static_cast<std::int32_t>(i));
    return test::MadeUpRun(fields, {}, [&](std::int32_t f) {
        test::MadeUpRecord r = test::SpeedAndSum(speeds[static_cast<std::size_t>(f - first)], 0);
        r.failing = !r.values.speed.has_value();
        return r;
    });
}

TEST(AlignedOffset, LinesTheRunsUpWhereEachStartsMoving) {
    struct Case {
        const char* what;
        std::shared_ptr<RunModel> first, second;
        std::optional<std::int64_t> offset;
    };
    // The offset is the first run's starting field minus the second's. In the first case speed 5
    // is at field 3 and speed 7 at field 102, giving -99; in the third, field 10 is passed over
    // and 11 - 1 gives 10.
    const Case cases[] = {
        {"both move", RunOf(1, {0, 0, 5, 6}), RunOf(101, {0, 7}), 3 - 102},
        {"a failed record is not a start", RunOf(1, {std::nullopt, 4}), RunOf(1, {3}), 1},
        {"a speed below 0 is not moving", RunOf(10, {-4, 2}), RunOf(1, {1}), 10},
        {"the second never moves", RunOf(1, {1}), RunOf(1, {0, 0}), std::nullopt},
        {"an empty run", RunOf(1, {}), RunOf(1, {1}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlignedOffset(*c.first, *c.second), c.offset) << c.what;
}

}  // namespace
}  // namespace smartcar

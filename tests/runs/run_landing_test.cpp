#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "runs/run_landing.h"
#include "runs/run_problems.h"
#include "support/made_up_run.h"

namespace smartcar {
namespace {

test::MadeUpRecord Plain(std::int32_t f) {
    return test::SpeedAndSum(40 + f, 10);
}

Landing Record(std::int32_t field, std::string error = {}) {
    Landing l;
    l.field = field;
    l.outcome.error = std::move(error);
    return l;
}

Landing Picture(std::int32_t field, std::string problem = {}) {
    Landing l;
    l.field = field;
    l.picture = true;
    l.problem = std::move(problem);
    return l;
}

Landing Gone(std::int32_t field, bool picture) {
    Landing l;
    l.field = field;
    l.picture = picture;
    l.gone = true;
    return l;
}

// What each kind of landing does to a run of fields 1 .. 5 with room for two more.
TEST(ApplyLanding, TakesWhatLandedAsTheSurveyWouldHave) {
    const auto model = test::MadeUpRun({1, 2, 3, 4, 5}, {1, 2}, Plain, {}, 2);
    RunModel& m = *model;

    LandingEffect e = ApplyLanding(m, Record(6));
    EXPECT_FALSE(e.surveyAgain);
    EXPECT_EQ(e.record, 6);
    EXPECT_EQ(m.Record(*m.IndexOf(6)), RecordState::Decoded);

    e = ApplyLanding(m, Record(7, "Line not complete"));
    EXPECT_EQ(m.Record(*m.IndexOf(7)), RecordState::Failing);
    EXPECT_EQ(m.RecordMessage(7), "Line not complete");

    e = ApplyLanding(m, Picture(3, "Bitmap image is not valid"));
    EXPECT_EQ(e.record, std::nullopt) << "a picture is not followed";
    EXPECT_EQ(m.Picture(*m.IndexOf(3)), PictureState::Refused);
    EXPECT_EQ(m.PictureMessage(3), "Bitmap image is not valid");
    ApplyLanding(m, Picture(4));
    EXPECT_EQ(m.Picture(*m.IndexOf(4)), PictureState::Present);

    // Written again: the same field, its new outcome.
    ApplyLanding(m, Record(2, "' 4O ' is not a valid integer value"));
    EXPECT_EQ(m.Record(*m.IndexOf(2)), RecordState::Failing);

    // Gone: missing now, its message with it.
    EXPECT_FALSE(ApplyLanding(m, Gone(7, false)).surveyAgain);
    EXPECT_EQ(m.Record(*m.IndexOf(7)), RecordState::Missing);
    EXPECT_EQ(m.RecordMessage(7), "");
    ApplyLanding(m, Gone(3, true));
    EXPECT_EQ(m.Picture(*m.IndexOf(3)), PictureState::Missing);

    // No room: past the room kept, or between fields held.
    EXPECT_TRUE(ApplyLanding(m, Record(9)).surveyAgain);
    const auto gappy = test::MadeUpRun({1, 3}, {}, Plain, {}, 5);
    EXPECT_TRUE(ApplyLanding(*gappy, Record(2)).surveyAgain);
    EXPECT_EQ(gappy->IndexOf(2), std::nullopt);
}

// F8 and Shift+F8 over a made-up run: failing, missing, cut-short records, missing and
// refused pictures, and each gap once (its first field going on, its last going back).
TEST(NextProblem, VisitsEveryProblemOnceInOrderBothWays) {
    // 1 .. 12 without 5, 8, 9: 7 fails, 10's row count is out of range, 11 has no picture,
    // 12's is refused, 4 has a picture and no record.
    const std::vector<std::int32_t> records{1, 2, 3, 6, 7, 10, 11, 12};
    const std::vector<std::int32_t> pictures{1, 2, 3, 4, 6, 7, 10, 12};
    const auto model = test::MadeUpRun(
        records, pictures,
        [](std::int32_t f) {
            test::MadeUpRecord r = Plain(f);
            r.failing = f == 7;
            r.rowsInRange = f != 10;
            return r;
        },
        [](std::int32_t f) { return f == 12; });
    const auto walk = [&](std::int32_t from, bool forward) {
        std::vector<std::int32_t> seen;
        for (auto at = NextProblem(*model, from, forward); at;
             at = NextProblem(*model, *at, forward))
            seen.push_back(*at);
        return seen;
    };
    EXPECT_EQ(walk(0, true), (std::vector<std::int32_t>{4, 5, 7, 8, 10, 11, 12}));
    EXPECT_EQ(walk(13, false), (std::vector<std::int32_t>{12, 11, 10, 9, 7, 5, 4}));
    EXPECT_EQ(walk(7, true), (std::vector<std::int32_t>{8, 10, 11, 12})) << "from a problem";
    EXPECT_EQ(NextProblem(*model, 12, true), std::nullopt);
    EXPECT_EQ(NextProblem(*model, 1, false), std::nullopt);

    RunModel empty;
    empty.Begin({}, {});
    EXPECT_EQ(NextProblem(empty, 0, true), std::nullopt);
}

}  // namespace
}  // namespace smartcar

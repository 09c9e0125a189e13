/*
 * Holds the column summaries to a plain walk over the fields, and the strip's search for problems
 * to lists written out by hand. SummariseColumns is checked first against the model, read field by
 * field, and then against itself with SummaryBlocks, which must change nothing in the result. The
 * fixture and the last case write small record and picture files and survey them into a RunModel;
 * the block case fills its model directly, so that it can compare halfway through.
 */
#include "overview/strip_columns.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "overview/run_strip.h"
#include "runs/record_outcome.h"
#include "runs/run_survey.h"
#include "support/made_up_run.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"
#include "support/tiny_bmp.h"

namespace smartcar {
namespace {

using test::MakeLine;

// Fields 1 .. 40: record 5 missing, 9 failing, 12 with its rows out of range, 20 .. 24 a gap
// in both, picture 30 missing, speeds 40 + f.
class StripRun : public ::testing::Test {
  protected:
    StripRun() {
        for (int f = 1; f <= 40; ++f) {
            if (f >= 20 && f <= 24)
                continue;
            char name[32];
            if (f != 5) {
                std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
                std::string line = MakeLine(40 + f, 1, 0, 1, 2, f, 4);
                // The text put in is as long as the text taken out, here and for field 12, so the
                // columns behind it stay where they were and only the one value is spoilt.
                if (f == 9)
                    line.replace(8, 5, "  x  ");
                if (f == 12)
                    line.replace(4, 4, "  77");
                dir.Write(name, line + "\r\n");
            }
            if (f != 30) {
                std::snprintf(name, sizeof name, "d/image/%.4d.bmp", f);
                // The survey finds the file but refuses it as a picture, so pictures in this run
                // are refused or missing, none of them good.
                dir.Write(name, "not a picture, but present");
            }
        }
        model = std::make_shared<RunModel>();
        SurveyRun((dir.Path() / "d").string(), nullptr, model.get());
    }
    test::TempDir dir;
    std::shared_ptr<RunModel> model;
};

// Each column against a walk over every whole number in it.
TEST_F(StripRun, EachColumnSummarisesExactlyItsFields) {
    struct View {
        double from, to;
        int columns;
    };
    // The views give one field a column, columns that cut through fields, columns far narrower
    // than a field with blank ones at both ends, a view inside two fields, and one over the gap.
    // In the last, each column is 2.33 fields wide and the middle one, 21.33 to 23.67, takes 21,
    // 22 and 23, all missing.
    for (const View v : {View{1, 41, 40}, View{1, 41, 7}, View{-3.5, 50.25, 300}, View{8.2, 9.9, 5},
                         View{19, 26, 3}}) {
        const auto columns = SummariseColumns(*model, v.from, v.to, v.columns);
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(v.columns));
        const double w = (v.to - v.from) / v.columns;
        for (int c = 0; c < v.columns; ++c) {
            ColumnSummary expected;
            // A field cut by a column's edge counts in both columns: in the last view 21 belongs
            // to the first column and to the second.
            for (auto n = static_cast<std::int64_t>(std::floor(v.from + c * w));
                 n < v.from + (c + 1) * w; ++n) {
                if (n < 1 || n > 40)
                    continue;
                expected.any = true;
                const auto i = model->IndexOf(static_cast<std::int32_t>(n));
                const RecordState r = i ? model->Record(*i) : RecordState::Missing;
                const PictureState p = i ? model->Picture(*i) : PictureState::Missing;
                if (Severity(r) > Severity(expected.record))
                    expected.record = r;
                if (Severity(p) > Severity(expected.picture))
                    expected.picture = p;
                if (const auto s = i ? model->Speed(*i) : std::nullopt) {
                    expected.speedMin = expected.speedMin ? std::min(*expected.speedMin, *s) : *s;
                    expected.speedMax = expected.speedMax ? std::max(*expected.speedMax, *s) : *s;
                }
            }
            const ColumnSummary& got = columns[static_cast<std::size_t>(c)];
            const std::string where = "view " + std::to_string(v.from) + ".." +
                                      std::to_string(v.to) + " column " + std::to_string(c);
            // A column without fields is checked for that alone; what its other members hold is
            // left open.
            EXPECT_EQ(got.any, expected.any) << where;
            if (!expected.any)
                continue;
            EXPECT_EQ(got.record, expected.record) << where;
            EXPECT_EQ(got.picture, expected.picture) << where;
            EXPECT_EQ(got.speedMin, expected.speedMin) << where;
            EXPECT_EQ(got.speedMax, expected.speedMax) << where;
        }
    }
}

// Names each member in turn, so one added to ColumnSummary has to be added here too, or blocks
// that get it wrong would still pass.
bool operator==(const ColumnSummary& a, const ColumnSummary& b) {
    return a.any == b.any && a.record == b.record && a.picture == b.picture &&
           a.speedMin == b.speedMin && a.speedMax == b.speedMax && a.sumMin == b.sumMin &&
           a.sumMax == b.sumMax;
}

// Block summaries give every column what reading its fields one by one gives, also while
// the model is still being filled.
TEST(SummaryBlocks, ColumnsFromBlocksEqualColumnsFromFields) {
    std::vector<std::int32_t> records, pictures;
    for (int f = 1; f <= 20000; ++f) {
        // The records lack a stretch that the pictures have, so inside it the two lanes must be
        // summarised apart from each other.
        if (f % 3001 != 0 && (f < 7000 || f > 7100))
            records.push_back(f);
        if (f % 1777 != 0)
            pictures.push_back(f);
    }
    RunModel model;
    model.Begin(records, pictures);
    const auto fill = [&](std::int32_t f) {
        test::MadeUpRecord r =
            test::SpeedAndSum(static_cast<std::int32_t>(40 + std::int64_t{f} * 7919 % 61),
                              static_cast<std::int32_t>(std::int64_t{f} * 104729 % 1000 - 500));
        r.failing = f % 4099 == 0;
        test::SetMadeUpRecord(model, f, r);
        model.SetPicture(f, f % 2203 == 0);
    };
    const auto compare = [&model](const char* when) {
        // Built anew for each comparison, from the model as it stands at that moment.
        SummaryBlocks blocks;
        blocks.Refresh(model);
        // Columns of 12.5 fields, a view reaching past both ends, fractional ends with 12000,
        // where the half-filled model stops, inside the view, and columns of 0.075 fields around
        // the missing records.
        for (const auto& [from, to, columns] :
             {std::tuple{1.0, 20001.0, 1600}, std::tuple{-50.0, 25000.0, 333},
              std::tuple{4000.5, 12345.25, 777}, std::tuple{6990.0, 7110.0, 1600}}) {
            const auto plain = SummariseColumns(model, from, to, columns);
            const auto fast = SummariseColumns(model, from, to, columns, &blocks);
            // A failed ASSERT leaves only this lambda, so one bad view ends the comparison but not
            // the test.
            for (std::size_t c = 0; c < plain.size(); ++c)
                ASSERT_TRUE(plain[c] == fast[c]) << when << ", view " << from << " column " << c;
        }
    };
    for (const std::int32_t f : records) {
        if (f <= 12000)
            fill(f);
    }
    compare("half filled");
    for (const std::int32_t f : records) {
        if (f > 12000)
            fill(f);
    }
    // fill goes by records, so it never reached pictures without one, such as 3001 or most of 7000
    // .. 7100. The search relies on records having been added in rising order.
    for (const std::int32_t f : pictures) {
        if (!std::binary_search(records.begin(), records.end(), f))
            model.SetPicture(f, false);
    }
    compare("filled");
}

TEST_F(StripRun, F8VisitsEveryProblemInOrderBothWays) {
    RunStrip strip;
    strip.SetModel(model);
    // Every picture here is refused (not a bitmap), so every field is a problem; the gap
    // 20 .. 24 is one, entered at its start going on and at its end going back.
    std::vector<std::int32_t> forward, backward, on, back;
    // Each answer is the next start, so the loop ends only because the search moves strictly on.
    // Starting at 0 and 41, just outside the run, lets fields 1 and 40 be found as well.
    for (auto at = strip.NextProblem(0, true); at; at = strip.NextProblem(*at, true))
        forward.push_back(*at);
    for (auto at = strip.NextProblem(41, false); at; at = strip.NextProblem(*at, false))
        backward.push_back(*at);
    for (int f = 1; f <= 40; ++f) {
        if (f <= 20 || f >= 25)
            on.push_back(f);
        // Putting each field in front gives the falling order of a backward walk.
        if (f <= 19 || f >= 24)
            back.insert(back.begin(), f);
    }
    EXPECT_EQ(forward, on);
    EXPECT_EQ(backward, back);
}

TEST(RunStrip, F8SkipsGoodFieldsAndStopsOnGapsAndBadRecords) {
    test::TempDir dir;
    // A picture the survey accepts, so that a field with a sound record is no problem at all and
    // can be skipped.
    const std::string bmp = test::TinyBmp();
    for (int f : {1, 2, 3, 4, 6, 7, 10, 11, 12}) {
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
        std::string line = MakeLine(50, 1, 0, 1, 1, 1, 1);
        if (f == 7)
            line.replace(8, 5, "  x  ");
        dir.Write(name, line + "\r\n");
        std::snprintf(name, sizeof name, "d/image/%.4d.bmp", f);
        if (f != 11)
            dir.Write(name, bmp);
    }
    auto model = std::make_shared<RunModel>();
    SurveyRun((dir.Path() / "d").string(), nullptr, model.get());
    RunStrip strip;
    strip.SetModel(model);
    std::vector<std::int32_t> forward, backward;
    // Fields 1 and 12 are good, so nothing is lost by starting on them, though the search never
    // answers with its own start.
    for (auto at = strip.NextProblem(1, true); at; at = strip.NextProblem(*at, true))
        forward.push_back(*at);
    for (auto at = strip.NextProblem(12, false); at; at = strip.NextProblem(*at, false))
        backward.push_back(*at);
    // 5 and 8 .. 9 are gaps, 7 fails, 11 has no picture.
    EXPECT_EQ(forward, (std::vector<std::int32_t>{5, 7, 8, 11}));
    // The gap 8 .. 9 is one stop in either direction, but at its near end: 8 going on, 9 going
    // back.
    EXPECT_EQ(backward, (std::vector<std::int32_t>{11, 9, 7, 5}));
}

}  // namespace
}  // namespace smartcar

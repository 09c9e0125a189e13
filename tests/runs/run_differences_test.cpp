/*
 * Compares a made-up recorded run with a made-up replay and checks, for each differing field, the
 * flags and the number of differing rows. The replay is built twice, once under the recording's
 * numbers and once 100 lower, and must give the same list both times.
 */
#include "runs/run_differences.h"

#include <gtest/gtest.h>

#include "support/made_up_run.h"

namespace smartcar {
namespace {

using test::MadeUpRecord;

// The shifts reach only some rows, which fixes the expected counts: centreShift moves row 3 and
// those after it, 7 of 10 rows, and widthShift moves row 5 alone.
MadeUpRecord Rows(int speed, int rows, int centreShift = 0, int widthShift = 0, int p = 1) {
    MadeUpRecord r;
    r.values.speed = speed;
    // The stored row count is one less than the number of rows.
    r.values.rowCount = rows - 1;
    r.values.rows = rows;
    r.values.p = p;
    r.values.b = 2;
    r.values.k = 3;
    r.values.sum = p + 5;
    for (int row = 0; row < rows; ++row) {
        r.values.centres[static_cast<std::size_t>(row)] = row * 10 + (row >= 3 ? centreShift : 0);
        r.values.widths[static_cast<std::size_t>(row)] = 60 + (row == 5 ? widthShift : 0);
    }
    return r;
}

// A recorded run and its replay: what each differing field says, and nothing where they
// agree; the replay's numbers moved by an offset find the same fields.
TEST(RunDifferences, NameWhatDiffersFieldByField) {
    // Field 7 failed in the replay: it has no record there.
    const auto recorded =
        test::MadeUpRun({1, 2, 3, 4, 5, 6, 7}, {}, [](std::int32_t) { return Rows(50, 10); });
    for (const std::int64_t offset : {0, 100}) {
        SCOPED_TRACE(offset);
        std::vector<std::int32_t> fields;
        // Field 7 is left out and 8 added, so each run has a field the other lacks. With offset
        // 100 the replay's fields are -99 to -92.
        for (int f : {1, 2, 3, 4, 5, 6, 8})
            fields.push_back(static_cast<std::int32_t>(f - offset));
        // Adding the offset turns the replay's number back into the recording's, which the cases
        // use.
        const auto replayed = test::MadeUpRun(fields, {}, [offset](std::int32_t g) {
            switch (g + offset) {
                case 2:
                    return Rows(50, 10, 4);  // rows 3 .. 9 moved
                case 3:
                    return Rows(50, 8);  // two rows fewer
                case 4:
                    return Rows(51, 10, 0, 2, 9);  // speed, one width, p
                case 6: {
                    // The values stay equal and only the failure differs, so the record flag
                    // stands alone with 0 rows.
                    MadeUpRecord failing = Rows(50, 10);
                    failing.failing = true;
                    return failing;
                }
                case 8:
                    return Rows(50, 10);  // a field the recording lacks
                default:
                    return Rows(50, 10);
            }
        });
        const auto found = RunDifferences(*recorded, *replayed, offset);
        struct Want {
            std::int32_t field;
            std::uint16_t which;
            int rows;
        };
        // Fields carry the recording's numbers, in rising order; 1 and 5 agree and are absent.
        // Field 3 counts rows 8 and 9, which one side lacks. Field 4's sum changes too, from 6 to
        // 14, but only p is flagged. A field without a record on one side gets every flag here and
        // all 10 rows.
        const Want wanted[] = {
            {2, kCentresDiffer, 7},
            {3, kRowCountDiffers | kCentresDiffer | kWidthsDiffer, 2},
            {4, kSpeedDiffers | kWidthsDiffer | kPDiffers, 1},
            {6, kRecordDiffers, 0},
            {7,
             kRecordDiffers | kSpeedDiffers | kRowCountDiffers | kCentresDiffer | kWidthsDiffer |
                 kPDiffers | kBDiffers | kKDiffers,
             10},
            {8,
             kRecordDiffers | kSpeedDiffers | kRowCountDiffers | kCentresDiffer | kWidthsDiffer |
                 kPDiffers | kBDiffers | kKDiffers,
             10},
        };
        // Stops here on a wrong size, since the loop indexes wanted by found's length.
        ASSERT_EQ(found.size(), std::size(wanted));
        for (std::size_t k = 0; k < found.size(); ++k) {
            SCOPED_TRACE(wanted[k].field);
            EXPECT_EQ(found[k].field, wanted[k].field);
            EXPECT_EQ(found[k].which, wanted[k].which);
            EXPECT_EQ(found[k].rows, wanted[k].rows);
        }
    }
}

}  // namespace
}  // namespace smartcar

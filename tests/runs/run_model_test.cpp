#include "runs/run_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/made_up_run.h"

namespace smartcar {
namespace {

using test::MadeUpRecord;

// Version v of a record: speed v, p/b/k v, 1, 2, the row count rows - 1, row r's centre
// v * 100 + r and width beyond two bytes (kept aside) on odd rows.
MadeUpRecord Version(int v, int rows) {
    MadeUpRecord r;
    r.values.speed = v;
    r.values.rowCount = rows - 1;
    r.values.rows = rows;
    r.values.p = v;
    r.values.b = 1;
    r.values.k = 2;
    r.values.sum = v + 3;
    for (int row = 0; row < rows; ++row) {
        r.values.centres[static_cast<std::size_t>(row)] = v * 100 + row;
        r.values.widths[static_cast<std::size_t>(row)] = row % 2 ? 100000 + v : v;
    }
    return r;
}

// The numbers held, their files, their ends and the searches.
TEST(RunModel, HoldsTheFieldsAndTheirFiles) {
    const auto model = test::MadeUpRun(
        {2, 3, 7, 9}, {3, 4, 9}, [](std::int32_t f) { return Version(f, 2); },
        [](std::int32_t f) { return f == 9; }, 2);
    const RunModel& m = *model;
    ASSERT_EQ(m.Size(), 5u);
    EXPECT_EQ(m.FieldAt(2), 4);
    EXPECT_EQ(m.IndexOf(7), 3u);
    EXPECT_EQ(m.IndexOf(5), std::nullopt);
    EXPECT_EQ(m.LowerBound(5), 3u);
    EXPECT_EQ(m.LowerBoundFrom(1, 9), 4u);
    EXPECT_EQ(m.LowerBoundFrom(4, 3), 1u) << "a hint past the field searches all";
    EXPECT_EQ(m.Record(2), RecordState::Missing);
    EXPECT_EQ(m.Picture(0), PictureState::Missing);
    EXPECT_EQ(m.Picture(4), PictureState::Refused);
    EXPECT_EQ(m.Ends(), (std::pair(2, 9)));
    EXPECT_EQ(m.Centre(3, 1), 701);
    EXPECT_EQ(m.Width(3, 1), 100007) << "kept aside, comes back whole";
    EXPECT_EQ(m.Centre(3, 2), std::nullopt) << "beyond the row count";

    // Landing: after the last while there is room, never between.
    EXPECT_TRUE(model->AddFiles(10, true, false));
    EXPECT_TRUE(model->AddFiles(7, false, true)) << "a picture of a field held";
    EXPECT_EQ(m.Picture(3), PictureState::Pending);
    EXPECT_FALSE(model->AddFiles(8, true, false));
    EXPECT_TRUE(model->AddFiles(11, false, true));
    EXPECT_FALSE(model->AddFiles(12, true, false)) << "no room left";
    EXPECT_EQ(m.Record(5), RecordState::Pending);
    EXPECT_EQ(m.Speed(5), std::nullopt) << "pending: nothing yet";

    // Gone at the ends narrows them.
    model->SetGone(2, false);
    model->SetGone(11, true);
    EXPECT_EQ(m.Ends(), (std::pair(3, 10)));
}

// A field whose record gave no rows, or whose row count is in range but whose rows were
// not reached, reads none in every row it counts, whatever the memory held before.
TEST(RunModel, RowsNotReachedHaveNoValue) {
    RunModel m;
    m.Begin({1, 2}, {});
    MadeUpRecord cut = Version(5, 4);
    cut.values.rows = 0;  // the row count read, the rows not: a line cut short
    cut.failing = true;
    test::SetMadeUpRecord(m, 1, Version(9, 50));
    test::SetMadeUpRecord(m, 1, cut);  // written again over fifty rows
    EXPECT_EQ(m.Rows(0), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(m.Centre(0, row), std::nullopt) << row;
        EXPECT_EQ(m.Width(0, row), std::nullopt) << row;
    }
    EXPECT_EQ(m.Speed(0), 5);
    EXPECT_EQ(m.FailedStage(0), "DecodeCentres");
}

// Rewrites are counted by index for whatever summarises the model, and a lapped reader is
// told to start again.
TEST(RunModel, ChangesAreToldUntilTooManyToTell) {
    const auto model = test::MadeUpRun({1, 2, 3}, {}, [](std::int32_t f) { return Version(f, 1); });
    const std::uint64_t from = model->Revision();
    test::SetMadeUpRecord(*model, 2, Version(20, 1));
    model->SetGone(3, false);
    std::vector<std::size_t> changed;
    EXPECT_TRUE(
        model->ChangesSince(from, model->Revision(), [&](std::size_t i) { changed.push_back(i); }));
    EXPECT_EQ(changed, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(model->Speed(1), 20);
    for (std::uint64_t k = 0; k <= RunModel::kChangesKept; ++k)
        test::SetMadeUpRecord(*model, 1, Version(1, 1));
    EXPECT_FALSE(model->ChangesSince(from, model->Revision(), [](std::size_t) {}));
}

// A reader as far behind as the changes kept is told them all, one further behind is
// told to start again, and so is one whose slots are written over while it reads them.
TEST(RunModel, ChangesAreToldAsFarBackAsTheyAreKept) {
    constexpr std::uint64_t kKept = RunModel::kChangesKept;
    struct Case {
        std::uint64_t behind;
        int writtenWhileRead;
        bool told;
    };
    for (const Case c :
         {Case{kKept - 1, 0, true}, Case{kKept, 0, true}, Case{kKept + 1, 0, false},
          Case{kKept - 1, 1, true}, Case{kKept - 1, 2, false}, Case{1, kKept, false}}) {
        const auto model =
            test::MadeUpRun({1, 2, 3}, {}, [](std::int32_t f) { return Version(f, 1); });
        // Revision r rewrites the field at index r % 3.
        std::uint64_t r = 0;
        const auto rewrite = [&] {
            test::SetMadeUpRecord(*model, static_cast<std::int32_t>(r % 3 + 1), Version(5, 1));
            ++r;
        };
        for (std::uint64_t k = 0; k < kKept + 10; ++k)
            rewrite();
        const std::uint64_t to = model->Revision();
        const std::uint64_t from = to - c.behind;
        std::vector<std::size_t> told;
        const bool whole = model->ChangesSince(from, to, [&](std::size_t i) {
            // The first slot is read: others are written over after it.
            if (told.empty()) {
                for (int w = 0; w < c.writtenWhileRead; ++w)
                    rewrite();
            }
            told.push_back(i);
        });
        EXPECT_EQ(whole, c.told) << c.behind << " behind, " << c.writtenWhileRead << " written";
        if (!whole || c.behind > kKept)
            continue;
        ASSERT_EQ(told.size(), c.behind);
        for (std::uint64_t k = 0; k < c.behind; ++k)
            ASSERT_EQ(told[k], (from + k) % 3) << "revision " << from + k;
    }
}

// Workers that rewrite records at once each count their changes: none is lost.
TEST(RunModel, ChangesMarkedAtOnceAreAllCounted) {
    const auto model = test::MadeUpRun({1, 2}, {}, [](std::int32_t f) { return Version(f, 1); });
    constexpr int kEach = 200000;
    std::atomic<int> ready{0};
    const auto worker = [&](std::int32_t field) {
        const MadeUpRecord record = Version(field, 1);
        // Both start together, so that their writes overlap.
        ++ready;
        while (ready.load() < 2) {
        }
        for (int v = 0; v < kEach; ++v)
            test::SetMadeUpRecord(*model, field, record);
    };
    std::thread other(worker, 2);
    worker(1);
    other.join();
    EXPECT_EQ(model->Revision(), 2u * kEach);
    // The last changes kept tell each field as often as it was rewritten among them.
    std::size_t counts[2] = {0, 0};
    const std::uint64_t to = model->Revision();
    ASSERT_TRUE(model->ChangesSince(to - RunModel::kChangesKept, to,
                                    [&](std::size_t i) { ++counts[i < 2 ? i : 0]; }));
    EXPECT_EQ(counts[0] + counts[1], RunModel::kChangesKept);
}

// A writer rewrites records while readers read them, field by field and a column at a
// time, as the follower rewrites what lands while the strip and the plots draw: every
// value read is one a version of the record held, rows read never go past the row count that
// version had, and (under ThreadSanitizer) no read races a write.
TEST(RunModel, ReadersSeeWholeValuesWhileRecordsAreRewritten) {
    constexpr int kFields = 8;
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= kFields; ++f)
        fields.push_back(f);
    const auto model = test::MadeUpRun(fields, {}, [](std::int32_t) { return Version(1, 3); });
    std::atomic<bool> done{false};
    std::atomic<long> seen{0};
    std::thread writer([&] {
        for (int v = 2; v < 3000; ++v) {
            for (std::int32_t f = 1; f <= kFields; ++f)
                test::SetMadeUpRecord(*model, f, Version(v, v % 2 ? 3 : 50));
        }
        done = true;
    });
    // One list a reader: both threads find wrong reads.
    std::vector<std::string> wrongHere, wrongThere;
    const auto read = [&](std::vector<std::string>& wrong) {
        long reads = 0;
        double speeds[kFields];
        while (!done) {
            // A block read, as the plots and statistics read a column.
            model->NumbersInto(RunModel::Number::Speed, 0, kFields, speeds);
            for (const double s : speeds) {
                if (!std::isnan(s) && (s < 1 || s >= 3000 || s != std::floor(s)))
                    wrong.push_back("speed in a column " + std::to_string(s));
            }
            for (std::size_t i = 0; i < kFields; ++i) {
                const auto speed = model->Speed(i);
                const auto p = model->P(i);
                if (speed && p && (*speed < 1 || *speed >= 3000 || *p < 1 || *p >= 3000)) {
                    wrong.push_back("speed " + std::to_string(*speed));
                }
                for (int row : {0, 2, 3, 49}) {
                    const auto c = model->Centre(i, row);
                    const auto w = model->Width(i, row);
                    if (c && (*c % 100 != row || (row >= 3 && *c / 100 % 2 != 0)))
                        wrong.push_back("centre " + std::to_string(*c) + " in row " +
                                        std::to_string(row));
                    if (w && *w != (row % 2 ? 100000 : 0) + (*w % 100000))
                        wrong.push_back("width " + std::to_string(*w));
                    reads += c.has_value();
                }
            }
        }
        seen += reads;
    };
    std::thread reader(read, std::ref(wrongThere));
    read(wrongHere);
    writer.join();
    reader.join();
    std::vector<std::string> wrong = std::move(wrongHere);
    wrong.insert(wrong.end(), wrongThere.begin(), wrongThere.end());
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong reads, the first: " << wrong.front();
    EXPECT_GT(seen.load(), 0) << "the readers read while the writer wrote";
    EXPECT_EQ(model->Speed(0), 2999);
}

}  // namespace
}  // namespace smartcar

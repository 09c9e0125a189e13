#include "runs/value_ranges.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>

#include "runs/record_outcome.h"

namespace smartcar {
namespace {

// Fields 1 .. 5,000 with holes in the numbering (no file at all), failing records and
// records whose rows are out of range; filled by the caller, in any order.
struct FillingRun {
    FillingRun() {
        for (int f = 1; f <= 5000; ++f) {
            if (f % 401 != 0 && (f < 2000 || f > 2040))
                records.push_back(f);
        }
        model.Begin(records, {}, 256);  // room for fields landing later
        record.PText.assign(1, '1');
        record.BText.assign(1, '2');
        record.KText.assign(1, '3');
        record.LastRowIndex = 2;
    }
    void Fill(std::int32_t f, int version = 0) {
        RecordOutcome outcome;
        outcome.rowsInRange = f % 89 != 0;
        outcome.sum = static_cast<std::int32_t>(std::int64_t{f} * 104729 % 1000 - 500 + version);
        if (f % 97 == 0) {
            outcome.error = "bad";
        } else {
            outcome.speed = static_cast<std::int32_t>(40 + std::int64_t{f} * 7919 % 61 + version);
            outcome.centres.emplace();
        }
        record.RowCentres[0] = f % 50;
        record.RowCentres[1] = f % 7;
        record.RowCentres[2] = f % 13 + version;
        model.SetRecord(f, outcome, record);
    }
    std::vector<std::int32_t> records;
    RunModel model;
    FieldRecord record;
};

std::vector<RunValue> Values() {
    using K = RunValue::Kind;
    const RunValue speed{K::Speed}, sum{K::Sum};
    // Derived values reaching back one field, 99 (more than a chunk) and 1,500 fields.
    return {speed, RunValue{K::MeanCentre}, RunValue::Of(K::Difference, speed),
            RunValue::Of(K::MovingAverage, sum, 100),
            RunValue::Of(K::Minus, RunValue::Of(K::MovingAverage, speed, 1500), sum)};
}

// What reading the fields one by one gives: a field not yet filled has no value.
std::optional<double> Plain(const RunModel& m, const RunValue& v, std::size_t i) {
    return m.Record(i) == RecordState::Pending ? std::nullopt : v.Of(m, i);
}

void ExpectEqualToPlain(const RunModel& m, const std::vector<ValueRanges>& ranges,
                        const std::string& when) {
    const std::vector<RunValue> values = Values();
    std::mt19937 random(7);
    for (std::size_t v = 0; v < values.size(); ++v) {
        SCOPED_TRACE(when + ", " + values[v].Name());
        std::vector<std::optional<double>> plain(m.Size());
        for (std::size_t i = 0; i < m.Size(); ++i) {
            plain[i] = Plain(m, values[v], i);
            const auto kept = ranges[v].At(i);
            ASSERT_EQ(plain[i].has_value(), kept.has_value()) << "field index " << i;
            if (plain[i]) {
                ASSERT_DOUBLE_EQ(*plain[i], *kept) << "field index " << i;
            }
        }
        const auto extent = [&plain](std::size_t first, std::size_t end) {
            ValueRanges::Extent e;
            for (std::size_t i = first; i < std::min(end, plain.size()); ++i) {
                if (const auto x = plain[i])
                    e = e ? std::pair(std::min(e->first, *x), std::max(e->second, *x))
                          : std::pair(*x, *x);
            }
            return e;
        };
        // Ranges of every length: within a block, across levels, past the end, empty.
        for (int k = 0; k < 400; ++k) {
            const std::size_t length = std::size_t{1} << (random() % 14);
            const std::size_t first = random() % (m.Size() + 1);
            const std::size_t end = std::min(m.Size() + 3, first + random() % (length + 1));
            ASSERT_EQ(extent(first, end), ranges[v].Range(first, end))
                << "[" << first << ", " << end << ")";
        }
        ASSERT_EQ(extent(0, m.Size()), ranges[v].Range(0, m.Size()));
    }
}

// The column and its ranges equal reading every field, refreshed while a survey fills the
// model in no order (a field filled late changes the derived values of those after it),
// as fields land at the end, and as records are rewritten.
TEST(ValueRanges, EqualReadingEveryFieldWhileTheModelIsFilledGrowsAndChanges) {
    FillingRun run;
    std::vector<ValueRanges> ranges(Values().size());
    const auto refresh = [&] {
        for (std::size_t v = 0; v < ranges.size(); ++v)
            ranges[v].Refresh(run.model, Values()[v]);
    };
    std::vector<std::int32_t> order = run.records;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    std::size_t filled = 0;
    for (const std::size_t step : {1u, 5u, 300u, 2000u, 0u}) {
        const std::size_t upTo = step == 0 ? order.size() : std::min(order.size(), filled + step);
        for (; filled < upTo; ++filled)
            run.Fill(order[filled]);
        refresh();
        ExpectEqualToPlain(run.model, ranges, "filled " + std::to_string(filled));
    }
    // Fields landing at the end, some refreshes while one is still pending.
    for (std::int32_t f = 5001; f <= 5200; ++f) {
        ASSERT_TRUE(run.model.AddFiles(f, true, false));
        if (f % 7 == 0)
            refresh();
        run.Fill(f);
        if (f % 3 == 0)
            refresh();
    }
    refresh();
    ExpectEqualToPlain(run.model, ranges, "grown");
    // Records rewritten with other values: early ones change derived values far after.
    for (const std::int32_t f : {3, 64, 65, 1000, 4999, 5100})
        run.Fill(f, 30);
    refresh();
    ExpectEqualToPlain(run.model, ranges, "rewritten");
}

}  // namespace
}  // namespace smartcar

#include "runs/run_stats.h"
#include "runs/stats_text.h"

#include <gtest/gtest.h>
#include <cmath>

#include "runs/record_outcome.h"
#include "support/made_up_run.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;

// Fields 1 .. 10 with speed 10 * f and p = f: 4 and 7 have no record, 9 fails in its
// centres (so its speed, shown after them, never comes), 6 has its rows out of range.
class KnownValues : public ::testing::Test {
  protected:
    KnownValues() {
        for (int f = 1; f <= 10; ++f) {
            if (f == 4 || f == 7)
                continue;
            std::string line = MakeLine(10 * f, 1, 0, f, 0, 0, 1);
            if (f == 9)
                line.replace(8, 5, "  x  ");
            if (f == 6)
                line.replace(4, 4, "  60");
            char name[32];
            std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
            dir.Write(name, line + "\r\n");
        }
        SurveyRun((dir.Path() / "d").string(), nullptr, &model);
    }
    test::TempDir dir;
    RunModel model;
};

// What the statistics should be, worked out the plain way from the values themselves.
ValueStats Plain(std::vector<double> v, std::size_t missing, std::size_t failing) {
    ValueStats s;
    s.count = v.size();
    s.missing = missing;
    s.failing = failing;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    s.min = v.front();
    s.max = v.back();
    s.mean = sum / v.size();
    if (v.size() > 1) {
        double sq = 0;
        for (double x : v)
            sq += (x - *s.mean) * (x - *s.mean);
        s.sd = std::sqrt(sq / (v.size() - 1));
    }
    const auto q = [&v](double p) {
        const double at = p * (v.size() - 1);
        const auto lo = static_cast<std::size_t>(at);
        return lo + 1 < v.size() ? v[lo] + (v[lo + 1] - v[lo]) * (at - lo) : v[lo];
    };
    s.median = q(0.5);
    s.p5 = q(0.05);
    s.p95 = q(0.95);
    return s;
}

TEST_F(KnownValues, StatisticsMatchTheValuesWorkedOutPlainly) {
    // A value counts wherever its own text converts, as the export writes it: field 6 (row
    // count out of range) and 9 (a centre that does not convert) have their speed and p;
    // centre_0 is failing at both, since 6 has no rows and 9's does not convert.
    struct Case {
        NumberRange range;
        ValueStats speed, p, centre0;
    };
    const Case table[] = {
        {{1, 10},
         Plain({10, 20, 30, 50, 60, 80, 90, 100}, 2, 0),
         Plain({1, 2, 3, 5, 6, 8, 9, 10}, 2, 0),
         Plain({0, 0, 0, 0, 0, 0}, 2, 2)},
        {{4, 4}, Plain({}, 1, 0), Plain({}, 1, 0), Plain({}, 1, 0)},
        {{9, 9}, Plain({90}, 0, 0), Plain({9}, 0, 0), Plain({}, 0, 1)},
        {{5, 5}, Plain({50}, 0, 0), Plain({5}, 0, 0), Plain({0}, 0, 0)},
        {{-1, 12},
         Plain({10, 20, 30, 50, 60, 80, 90, 100}, 6, 0),
         Plain({1, 2, 3, 5, 6, 8, 9, 10}, 6, 0),
         Plain({0, 0, 0, 0, 0, 0}, 6, 2)},
    };
    for (const Case& c : table) {
        std::vector<RunValue> values = StandardValues();
        values.push_back(RunValue{RunValue::Kind::Centre, 0});
        const auto stats = RunStatistics(model, c.range, values);
        ASSERT_EQ(stats.size(), 7u);
        for (const auto& [got, want] : {std::pair{stats[0], c.speed}, std::pair{stats[1], c.p},
                                        std::pair{stats[6], c.centre0}}) {
            const std::string where = got.value.Name() + " over " + std::to_string(c.range.first) +
                                      ".." + std::to_string(c.range.last);
            EXPECT_EQ(got.count, want.count) << where;
            EXPECT_EQ(got.missing, want.missing) << where;
            EXPECT_EQ(got.failing, want.failing) << where;
            for (const auto& [a, b] : {std::pair{got.min, want.min}, std::pair{got.max, want.max},
                                       std::pair{got.mean, want.mean}, std::pair{got.sd, want.sd},
                                       std::pair{got.median, want.median},
                                       std::pair{got.p5, want.p5}, std::pair{got.p95, want.p95}}) {
                ASSERT_EQ(a.has_value(), b.has_value()) << where;
                if (a) {
                    EXPECT_NEAR(*a, *b, 1e-9) << where;
                }
            }
        }
    }
}

// While a survey goes on, the records not read yet are counted apart: not failing (their
// values are not there yet) and not missing (their files are).
TEST(RunStatistics, RecordsNotReadYetAreNeitherFailingNorMissing) {
    RunModel model;
    std::vector<std::int32_t> fields;
    for (std::int32_t f = 1; f <= 10; ++f)
        fields.push_back(f);
    model.Begin(fields, {}, 0);
    for (std::int32_t f = 1; f <= 4; ++f)
        test::SetMadeUpRecord(model, f, test::SpeedAndSum(10 * f, f));
    const auto stats = RunStatistics(model, {1, 12}, {RunValue{RunValue::Kind::Speed}});
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].count, 4u);
    EXPECT_EQ(stats[0].pending, 6u);
    EXPECT_EQ(stats[0].failing, 0u);
    EXPECT_EQ(stats[0].missing, 2u) << "11 and 12 have no file";
}

// Quantiles of many values, whole numbers with many the same (counted) and fractions
// (ordered), against sorting them all: 1, 2, 3, 20 and 5,000 values.
TEST(RunStatistics, QuantilesOfManyValuesEqualSortingThem) {
    for (const int fields : {1, 2, 3, 20, 5000}) {
        std::vector<std::int32_t> records;
        for (int f = 1; f <= fields; ++f)
            records.push_back(f);
        RunModel model;
        model.Begin(records, {});
        std::vector<double> speeds, averages;
        for (int f = 1; f <= fields; ++f) {
            RecordOutcome outcome;
            outcome.speed = static_cast<std::int32_t>(std::int64_t{f} * 7919 % 7) - 2;
            model.SetRecord(f, outcome, FieldRecord{});
            speeds.push_back(*outcome.speed);
        }
        const RunValue speed{RunValue::Kind::Speed};
        const RunValue average = RunValue::Of(RunValue::Kind::MovingAverage, speed, 3);
        for (std::size_t i = 0; i < speeds.size(); ++i)
            averages.push_back(*average.Of(model, i));
        const auto stats = RunStatistics(model, {1, fields}, {speed, average});
        for (const auto& [got, values] :
             {std::pair{stats[0], speeds}, std::pair{stats[1], averages}}) {
            const ValueStats want = Plain(values, 0, 0);
            const std::string where = got.value.Name() + " of " + std::to_string(fields);
            for (const auto& [a, b] :
                 {std::pair{got.median, want.median}, std::pair{got.p5, want.p5},
                  std::pair{got.p95, want.p95}, std::pair{got.min, want.min}}) {
                ASSERT_TRUE(a && b) << where;
                EXPECT_NEAR(*a, *b, 1e-9) << where;
            }
        }
    }
}

TEST_F(KnownValues, DerivedValuesFieldByField) {
    using K = RunValue::Kind;
    const RunValue speed{K::Speed}, p{K::P};
    struct Case {
        RunValue value;
        std::string name;
        std::vector<std::optional<double>> byField;  // fields 1 .. 10
    };
    const std::optional<double> none;
    // Speeds 10f and p = f, as far as their text converts: 4 and 7 have no record, 6's row
    // count is out of range (no rows) and 9's first centre does not convert.
    const Case table[] = {
        {RunValue::Of(K::Difference, speed),
         "d(speed)",
         {none, 10, 10, none, none, 10, none, none, 10, 10}},
        {RunValue::Of(K::MovingAverage, speed, 3),
         "avg3(speed)",
         {10, 15, 20, none, 40, 55, none, 70, 85, 90}},
        {RunValue::Of(K::Minus, speed, p), "speed-p", {9, 18, 27, none, 45, 54, none, 72, 81, 90}},
        {RunValue::Of(K::Plus, p, p), "p+p", {2, 4, 6, none, 10, 12, none, 16, 18, 20}},
        {RunValue{K::MeanCentre},
         "mean_centre",
         {0.5, 0.5, 0.5, none, 0.5, none, none, 0.5, 1, 0.5}},
        {RunValue{K::FarthestCentre}, "farthest_centre", {1, 1, 1, none, 1, none, none, 1, 1, 1}},
    };
    for (const Case& c : table) {
        EXPECT_EQ(c.value.Name(), c.name);
        for (int f = 1; f <= 10; ++f) {
            const auto i = model.IndexOf(f);
            const auto got = i ? c.value.Of(model, *i) : std::nullopt;
            EXPECT_EQ(got, c.byField[static_cast<std::size_t>(f - 1)]) << c.name << " at " << f;
        }
        // The whole column at once gives the same from any start: NaN where there is none.
        for (std::size_t first = 0; first <= model.Size(); ++first) {
            const std::vector<double> column = c.value.Column(model, first, model.Size());
            ASSERT_EQ(column.size(), model.Size() - first);
            for (std::size_t i = first; i < model.Size(); ++i) {
                const auto one = c.value.Of(model, i);
                const double got = column[i - first];
                EXPECT_EQ(one.has_value(), !std::isnan(got))
                    << c.name << " from " << first << " at " << i;
                if (one && !std::isnan(got)) {
                    EXPECT_DOUBLE_EQ(*one, got) << c.name << " from " << first << " at " << i;
                }
            }
        }
    }
    // A longer moving average of a difference, over holes, the same both ways.
    const RunValue nested = RunValue::Of(K::MovingAverage, RunValue::Of(K::Difference, speed), 4);
    const std::vector<double> column = nested.Column(model, 2, model.Size());
    for (std::size_t i = 2; i < model.Size(); ++i) {
        const auto one = nested.Of(model, i);
        EXPECT_EQ(one.has_value(), !std::isnan(column[i - 2])) << i;
        if (one) {
            EXPECT_DOUBLE_EQ(*one, column[i - 2]) << i;
        }
    }
    // Statistics take derived values as they take the record's own.
    const auto stats = RunStatistics(model, {1, 10}, {RunValue::Of(K::Difference, speed)});
    EXPECT_EQ(stats[0].count, 5u);
    EXPECT_EQ(stats[0].mean, 10);
}

TEST_F(KnownValues, AHistogramCountsEachValueInItsBin) {
    // Speeds 10, 20, 30, 50, 60, 80, 90, 100 over 1 .. 10; bins of 30 from 10 to 100.
    const auto h = MakeHistogram(model, {1, 10}, RunValue{RunValue::Kind::Speed}, 3);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->low, 10);
    EXPECT_EQ(h->high, 100);
    EXPECT_EQ(h->counts, (std::vector<std::size_t>{3, 2, 3}));
    const auto one = MakeHistogram(model, {5, 5}, RunValue{RunValue::Kind::Speed}, 4);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->counts, (std::vector<std::size_t>{1, 0, 0, 0}));
    EXPECT_FALSE(MakeHistogram(model, {4, 4}, RunValue{RunValue::Kind::Speed}, 4).has_value());
    EXPECT_FALSE(MakeHistogram(model, {9, 9}, RunValue{RunValue::Kind::Centre, 0}, 4).has_value());
}

// The Freedman-Diaconis rule's bins: span over 2 IQR / cbrt(n), Sturges' where the quartiles
// coincide, one for fewer than two values or no span, never more than kMostBins.
TEST(Histograms, FreedmanDiaconisBinsAndARangeOnTheWholeRunsBins) {
    std::vector<double> uniform;
    for (int v = 1; v <= 1000; ++v)
        uniform.push_back(v);
    // IQR 499.5, width 2 x 499.5 / 10 = 99.9, span 999: 10 bins.
    EXPECT_EQ(FreedmanDiaconisBins(uniform), 10);
    std::vector<double> spiky(100, 5.0);
    spiky.push_back(6);
    spiky.push_back(100);
    EXPECT_EQ(FreedmanDiaconisBins(spiky), 8) << "Sturges: ceil(log2 102 + 1)";
    EXPECT_EQ(FreedmanDiaconisBins({}), 1);
    EXPECT_EQ(FreedmanDiaconisBins({3}), 1);
    EXPECT_EQ(FreedmanDiaconisBins({3, 3, 3}), 1);
    std::vector<double> farOut(1000, 0.0);
    for (int k = 0; k < 1000; ++k)
        farOut[static_cast<std::size_t>(k)] = k % 2;
    farOut.push_back(1e9);
    EXPECT_EQ(FreedmanDiaconisBins(farOut), kMostBins);
}

TEST_F(KnownValues, ARangesHistogramLiesOnTheWholeRunsBins) {
    // Speeds 10, 20, 30, 50, 60, 80, 90, 100 over 1 .. 10.
    const auto pair = MakeHistograms(model, {1, 10}, {2, 4}, RunValue{RunValue::Kind::Speed});
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->whole.low, 10);
    EXPECT_EQ(pair->whole.high, 100);
    ASSERT_TRUE(pair->range.has_value());
    EXPECT_EQ(pair->range->low, 10);
    EXPECT_EQ(pair->range->counts.size(), pair->whole.counts.size());
    std::size_t inRange = 0, inWhole = 0;
    for (const auto c : pair->range->counts)
        inRange += c;
    for (const auto c : pair->whole.counts)
        inWhole += c;
    EXPECT_EQ(inWhole, 8u);
    const auto stats = RunStatistics(model, {2, 4}, {RunValue{RunValue::Kind::Speed}});
    EXPECT_EQ(inRange, stats[0].count);
    const auto none = MakeHistograms(model, {1, 10}, {40, 50}, RunValue{RunValue::Kind::Speed});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->range.has_value()) << "no field of the range has the value";
}

TEST_F(KnownValues, TheReportsSayTheSame) {
    const auto stats =
        RunStatistics(model, {5, 5}, {{RunValue::Kind::Speed}, {RunValue::Kind::Centre, 1}});
    EXPECT_EQ(StatsJson(stats, {5, 5}),
              "{\"from\":5,\"to\":5,\"values\":["
              "{\"value\":\"speed\",\"count\":1,\"missing\":0,\"failing\":0,\"min\":50,\"max\":50,"
              "\"mean\":50,\"sd\":null,\"median\":50,\"p5\":50,\"p95\":50},"
              "{\"value\":\"centre_1\",\"count\":1,\"missing\":0,\"failing\":0,\"min\":1,\"max\":1,"
              "\"mean\":1,\"sd\":null,\"median\":1,\"p5\":1,\"p95\":1}]}");
    EXPECT_EQ(StatsText(stats, {5, 5}, true),
              "value\tcount\tmissing\tfailing\tmin\tmax\tmean\tsd\tmedian\tp5\tp95\n"
              "speed\t1\t0\t0\t50\t50\t50\t-\t50\t50\t50\n"
              "centre_1\t1\t0\t0\t1\t1\t1\t-\t1\t1\t1\n");
}

// Whole numbers print whole, however many digits a record's value has; others with six
// significant digits.
TEST(StatsText, PrintsWholeNumbersWhole) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{-9999999, "-9999999"},         {134217727, "134217727"},
                          {-2147483648.0, "-2147483648"}, {0, "0"},
                          {51.938123, "51.9381"},         {-0.0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ValueStats s;
        s.value = RunValue{RunValue::Kind::Speed};
        s.count = 1;
        s.min = s.max = s.mean = s.median = s.p5 = s.p95 = c.value;
        EXPECT_EQ(
            StatsText({s}, {1, 1}, true),
            std::string("value\tcount\tmissing\tfailing\tmin\tmax\tmean\tsd\tmedian\tp5\tp95\n"
                        "speed\t1\t0\t0\t") +
                c.text + "\t" + c.text + "\t" + c.text + "\t-\t" + c.text + "\t" + c.text + "\t" +
                c.text + "\n");
    }
}

// Beside a second run, each value's row is followed by the other run's and the difference,
// figures whole as the single run's are: what 统计 copies and a report tabulates.
TEST(StatsText, ComparesRowByRowWithFiguresWhole) {
    ValueStats ours;
    ours.value = RunValue{RunValue::Kind::Speed};
    ours.count = 10;
    ours.missing = 2;
    ours.min = 1;
    ours.max = 51.938123;
    ours.mean = 25.5;
    ours.sd = 6.27600;
    ValueStats theirs = ours;
    theirs.count = 12;
    theirs.missing = 0;
    theirs.min = 4;
    theirs.mean = 20;
    theirs.sd = std::nullopt;
    EXPECT_EQ(StatsText({ours}, {1, 12}, true, {theirs}),
              "value\tcount\tmissing\tfailing\tmin\tmax\tmean\tsd\tmedian\tp5\tp95\n"
              "speed\t10\t2\t0\t1\t51.9381\t25.5\t6.276\t-\t-\t-\n"
              "speed（对比）\t12\t0\t0\t4\t51.9381\t20\t-\t-\t-\t-\n"
              "speed 差\t-2\t2\t0\t-3\t0\t5.5\t-\t-\t-\t-\n");
}

// A layout file or the plot's own entry names a value; the name reads back as that value,
// and what is not one is refused rather than guessed.
TEST(RunValueNames, ReadBackAsTheValueTheyName) {
    using K = RunValue::Kind;
    const RunValue speed{K::Speed}, p{K::P};
    const RunValue named[] = {
        speed,
        RunValue{K::RowCount},
        RunValue{K::Centre, 0},
        RunValue{K::Width, 49},
        RunValue{K::FarthestCentre},
        RunValue::Of(K::Difference, speed),
        RunValue::Of(K::MovingAverage, RunValue::Of(K::Difference, RunValue{K::Sum}), 25),
        RunValue::Of(K::Minus, RunValue{K::Centre, 3}, RunValue{K::MeanCentre}),
        RunValue::Of(K::Plus, RunValue::Of(K::Minus, speed, p), RunValue{K::K}),
        RunValue::Of(K::Minus, RunValue::Of(K::MovingAverage, speed, 5),
                     RunValue::Of(K::Difference, p)),
    };
    for (const RunValue& v : named) {
        const auto back = ParseRunValue(v.Name());
        ASSERT_TRUE(back.has_value()) << v.Name();
        EXPECT_EQ(back->Name(), v.Name());
        EXPECT_EQ(back->kind, v.kind) << v.Name();
    }
    // "a-b+c" is (a-b)+c.
    EXPECT_EQ(ParseRunValue("speed-p+k")->kind, K::Plus);
    for (const char* bad : {"", "warp", "centre_50", "centre_-1", "width_", "centre_+3",
                            "avg0(speed)", "avg100001(speed)", "avgx(speed)", "d(speed",
                            "d(speed))", "e(speed)", "speed+", "-speed", "(speed)", "speed p"}) {
        EXPECT_FALSE(ParseRunValue(bad).has_value()) << bad;
    }
    EXPECT_FALSE(ParseRunValue(std::string(1000, '(')).has_value());
}

// What is not a value says why, naming the part that could not be read.
TEST(RunValueNames, ARefusalSaysWhy) {
    std::string deepest = "speed", deeper;
    for (int level = 0; level < kMostValueNesting; ++level)
        deepest = "d(" + deepest + ")";
    deeper = "d(" + deepest + ")";
    const struct {
        std::string name;
        ValueRefusal refusal;
        std::string part;
    } table[] = {
        {"warp", ValueRefusal::Unknown, "warp"},
        {"", ValueRefusal::Unknown, ""},
        {"e(speed)", ValueRefusal::Unknown, "e"},
        {"speed+warp", ValueRefusal::Unknown, "warp"},
        {"avg100001(speed)", ValueRefusal::WindowRange, "avg100001"},
        {"avg0(d(speed))", ValueRefusal::WindowRange, "avg0"},
        {"centre_50", ValueRefusal::RowRange, "centre_50"},
        {"d(width_x)", ValueRefusal::RowRange, "width_x"},
        {std::string(201, 'p'), ValueRefusal::TooLong, ""},
        {deeper, ValueRefusal::TooDeep, "speed"},
        {deepest, ValueRefusal::None, ""},
        {"avg100000(speed)", ValueRefusal::None, ""},
    };
    for (const auto& row : table) {
        const ValueParse parse = ParseRunValueExplained(row.name);
        EXPECT_EQ(parse.refusal, row.refusal) << row.name;
        EXPECT_EQ(parse.value.has_value(), row.refusal == ValueRefusal::None) << row.name;
        if (row.refusal != ValueRefusal::TooLong && row.refusal != ValueRefusal::None) {
            EXPECT_EQ(parse.part, row.part) << row.name;
        }
    }
}

// A value nested as deep as a name allows is worked out field by field as its column is,
// each base once: sixteen differences deep, averages of averages.
TEST_F(KnownValues, NestedValuesFieldByFieldAgreeWithTheirColumn) {
    for (const char* name : {"d(d(d(d(d(d(d(d(d(d(d(d(d(d(d(d(speed))))))))))))))))",
                             "avg3(avg4(avg1000(speed)))", "avg2(d(speed))-d(avg2(p))"}) {
        const auto value = ParseRunValue(name);
        ASSERT_TRUE(value.has_value()) << name;
        const std::vector<double> column = value->Column(model, 0, model.Size());
        for (std::size_t i = 0; i < model.Size(); ++i) {
            const auto one = value->Of(model, i);
            EXPECT_EQ(one.has_value(), !std::isnan(column[i])) << name << " at " << i;
            if (one && !std::isnan(column[i])) {
                EXPECT_DOUBLE_EQ(*one, column[i]) << name << " at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace smartcar

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_model.h"
#include "run_survey.h"

namespace smartcar {

// A value of a field that statistics and plots can be made of.
struct RunValue {
    enum class Kind { Speed, P, B, K, Sum, RowCount, Centre, Width };
    Kind kind;
    int row = 0;  // for Centre and Width: 0 .. 49

    std::string Name() const;  // "speed", "centre_7", as the export names its columns
    std::optional<std::int32_t> Of(const RunModel& model, std::size_t index) const;
    bool operator==(const RunValue&) const = default;
};

// The values the statistics show unless asked for others.
std::vector<RunValue> StandardValues();

// Statistics of one value over the field numbers of a range. Every number counts once:
// `count` fields have the value; `missing` have no record file (a gap counts here);
// `failing` have a record whose decoding did not reach the value (it failed, or its row
// count was out of range). The median and the percentiles interpolate linearly between
// the sorted values (as numpy's default does); the standard deviation is the sample's
// (n - 1), none for fewer than two values.
struct ValueStats {
    RunValue value;
    std::size_t count = 0, missing = 0, failing = 0;
    std::optional<double> min, max, mean, sd, median, p5, p95;
};

std::vector<ValueStats> RunStatistics(const RunModel& model, NumberRange range,
                                      const std::vector<RunValue>& values);

// The statistics as a table of text (tab-separated when `tabs`, else aligned), and as
// JSON.
std::string StatsText(const std::vector<ValueStats>& stats, NumberRange range, bool tabs);
std::string StatsJson(const std::vector<ValueStats>& stats, NumberRange range);

}  // namespace smartcar

#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "run_model.h"
#include "run_survey.h"
#include "run_value.h"

namespace smartcar {

// Statistics of one value over the field numbers of a range. Every number counts once:
// `count` fields have the value; `missing` have no record file (a gap counts here);
// `failing` have a record without it: its text does not convert, or is not there (a line
// cut short, a row beyond the row count). A value counts wherever its text converts, as
// the export writes it, whatever the record's later stages did. The median and the
// percentiles interpolate linearly between the sorted values (as numpy's default does); the
// standard deviation is the sample's (n - 1), none for fewer than two values.
struct ValueStats {
    RunValue value;
    std::size_t count = 0, missing = 0, failing = 0;
    // Records not read yet, while a survey goes on: counted in none of the three.
    std::size_t pending = 0;
    std::optional<double> min, max, mean, sd, median, p5, p95;
};

std::vector<ValueStats> RunStatistics(const RunModel& model, NumberRange range,
                                      const std::vector<RunValue>& values);

// How a value's figures over a range spread: `bins` equal bins from its least to its
// greatest (the greatest in the last); none when no field has the value.
struct ValueHistogram {
    double low = 0, high = 0;
    std::vector<std::size_t> counts;
};
std::optional<ValueHistogram> MakeHistogram(const RunModel& model, NumberRange range,
                                            const RunValue& value, int bins);

// The number of bins the Freedman-Diaconis rule gives for values (bins 2 IQR / cbrt(n)
// wide over their span), Sturges' (log2 n + 1) where the quartiles coincide; 1 .. kMostBins.
inline constexpr int kMostBins = 200;
int FreedmanDiaconisBins(std::vector<double> values);

// A range's histogram on the bins of the whole run's, so that the two can be laid over each
// other: the whole run's bins by the Freedman-Diaconis rule; the range's none when no field
// of it has the value.
struct HistogramPair {
    ValueHistogram whole;
    std::optional<ValueHistogram> range;
};
std::optional<HistogramPair> MakeHistograms(const RunModel& model, NumberRange whole,
                                            NumberRange range, const RunValue& value);

}  // namespace smartcar

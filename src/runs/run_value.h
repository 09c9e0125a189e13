#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_model.h"

namespace smartcar {

// A value of a field that statistics and plots can be made of: one the record holds, or
// one derived from them. A field without it (no record, a decoding that did not reach it,
// a neighbour missing where one is needed) has none: a gap, never a zero.
struct RunValue {
    enum class Kind {
        Speed,
        P,
        B,
        K,
        Sum,
        RowCount,
        Centre,
        Width,
        MeanCentre,      // the mean of the centres of the rows present
        FarthestCentre,  // the centre of the last row present
        Difference,      // base minus base of the field before (both present)
        MovingAverage,   // the mean of base over the `window` fields ending here
        Plus,            // base + other
        Minus,           // base - other
    };
    Kind kind;
    int row = 0;     // Centre and Width: 0 .. 49
    int window = 0;  // MovingAverage: fields
    std::shared_ptr<const RunValue> base = nullptr;
    std::shared_ptr<const RunValue> other = nullptr;

    static RunValue Of(Kind kind, const RunValue& base, int window = 0);
    static RunValue Of(Kind kind, const RunValue& base, const RunValue& other);

    // "speed", "centre_7", "d(speed)", "avg5(sum)", "speed-p": the export's column names
    // for what the record holds.
    std::string Name() const;
    // How many fields before a field its value reads (d(X): one more than X; avgN(X): N - 1
    // more): a reader of a range needs that many before it too.
    std::size_t Reach() const;
    std::optional<double> Of(const RunModel& model, std::size_t index) const;
    // Of() for the fields with index in [first, end) at once, NaN where a field has none:
    // a derived value costs its base once a field, not once a use.
    std::vector<double> Column(const RunModel& model, std::size_t first, std::size_t end) const;
    // Column() into out[0 .. end - first).
    void ColumnInto(const RunModel& model, std::size_t first, std::size_t end, double* out) const;
    bool operator==(const RunValue& o) const { return Name() == o.Name(); }
};

// A value from its Name(): the record's own ("speed", "centre_0" .. "centre_49"), "d(X)",
// "avgN(X)" with N from 1 to 100000, "X+Y" and "X-Y" (the last top-level sign splits, so
// "a-b+c" is (a-b)+c); none for anything else. A name is at most 200 characters and its
// values nest at most 16 deep: deeper is no one's value, and each level costs its reach.
inline constexpr std::size_t kLongestValueName = 200;
inline constexpr int kMostValueNesting = 16;
inline constexpr int kWidestAverage = 100000;
std::optional<RunValue> ParseRunValue(std::string_view name);

// Why a name is not a value, for the user: the first part that could not be read.
enum class ValueRefusal {
    None,
    TooLong,      // the whole name is longer than kLongestValueName
    TooDeep,      // nested deeper than kMostValueNesting
    WindowRange,  // avgN with N outside 1 .. kWidestAverage (part: "avgN")
    RowRange,     // centre_R or width_R with R outside 0 .. 49
    Unknown,      // no value of that name (part: the name)
};
struct ValueParse {
    std::optional<RunValue> value;
    ValueRefusal refusal = ValueRefusal::None;
    std::string part;
};
ValueParse ParseRunValueExplained(std::string_view name);

// The values the statistics show unless asked for others.
std::vector<RunValue> StandardValues();
// The values a plot offers: the record's own, then those derived from them.
std::vector<RunValue> OfferedValues();
std::vector<RunValue> DerivedValues();

}  // namespace smartcar

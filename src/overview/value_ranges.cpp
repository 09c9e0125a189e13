/*
 * Turns each field's value into a range of zero width and lets merging widen it. Refresh has to
 * run before Range, which reads the blocks Refresh built with the value it stored.
 */
#include "value_ranges.h"

#include <algorithm>

namespace smartcar {

void ValueRanges::Summary::Merge(const Summary& other) {
    if (!other.extent)
        return;
    // An empty extent takes the other as it is: {3, 3} into nothing gives {3, 3}, and {1, 1} after
    // it gives {1, 3}.
    extent = extent ? std::pair(std::min(extent->first, other.extent->first),
                                std::max(extent->second, other.extent->second))
                    : other.extent;
}

void ValueRanges::AddField(Summary& s, const RunModel& model, std::size_t i) const {
    if (const auto v = value_.Of(model, i))
        s.Add(*v);
}

void ValueRanges::Refresh(const RunModel& model, const RunValue& value) {
    // Compared before value_ is overwritten; afterwards the two would always match.
    const bool another = !(value_ == value);
    value_ = value;
    pyramid_.Refresh(
        model, another, [&](Summary& s, std::size_t i) { AddField(s, model, i); },
        [&model](std::size_t i) { return model.Record(i) != RecordState::Pending; });
}

ValueRanges::Extent ValueRanges::Range(const RunModel& model, std::size_t first,
                                       std::size_t end) const {
    return pyramid_.Range(first, end, [&](Summary& s, std::size_t i) { AddField(s, model, i); })
        .extent;
}

}  // namespace smartcar

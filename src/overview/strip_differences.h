#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runs/run_differences.h"

namespace smartcar {

// The 差异 lane's words and searches over the fields where the run and its comparison
// differ (ascending, as RunDifferences gives them).

// "速度、中心（7 行）、P": what differs in a field.
QString DifferenceWords(const FieldDifference& difference);

// The differing fields in [first, end).
std::span<const FieldDifference> DifferencesIn(const std::vector<FieldDifference>& all,
                                               std::int64_t first, std::int64_t end);

// The next (forward) or previous differing field after `from`.
std::optional<std::int32_t> NextDifference(const std::vector<FieldDifference>& all,
                                           std::int32_t from, bool forward);

// "差异：12 场与对比运行不同（速度 12 · P 3），第一场是第 40 场": what 统计 says of the
// differing fields of a range.
QString DifferencesSummary(std::span<const FieldDifference> here);

// The tooltip over the fields [first, end) of the lane.
QString DifferencesTooltip(const std::vector<FieldDifference>& all, std::int64_t first,
                           std::int64_t end);

}  // namespace smartcar

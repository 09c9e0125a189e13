#pragma once

#include <string>
#include <vector>

#include "run_stats.h"

namespace smartcar {

// The statistics as a table of text (tab-separated when `tabs`, else aligned), and as
// JSON. With a second run's (`theirs`, value by value), each value's row is followed by
// theirs and the difference (ours - theirs; counts signed), as 统计 shows them.
std::string StatsText(const std::vector<ValueStats>& stats, NumberRange range, bool tabs,
                      const std::vector<ValueStats>& theirs = {});
std::string StatsJson(const std::vector<ValueStats>& stats, NumberRange range);

}  // namespace smartcar

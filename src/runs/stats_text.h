#pragma once

#include <string>
#include <vector>

#include "run_stats.h"

namespace smartcar {

// The statistics as a table of text (tab-separated when `tabs`, else aligned), and as
// JSON.
std::string StatsText(const std::vector<ValueStats>& stats, NumberRange range, bool tabs);
std::string StatsJson(const std::vector<ValueStats>& stats, NumberRange range);

}  // namespace smartcar

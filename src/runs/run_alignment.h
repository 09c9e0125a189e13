#pragma once

#include <cstdint>
#include <optional>

#include "run_model.h"

namespace smartcar {

// The offset that lines a second run up with a first: the second's field g stands beside the
// first's g + offset where both start moving (the first field with a speed above 0). None
// while either has not moved yet.
std::optional<std::int64_t> AlignedOffset(const RunModel& first, const RunModel& second);

}  // namespace smartcar

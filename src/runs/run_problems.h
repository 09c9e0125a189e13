#pragma once

#include <cstdint>
#include <optional>

#include "run_model.h"

namespace smartcar {

// The next (forward) or previous problem field after `from`, as F8 walks a run: a failing,
// missing or cut-short record, a missing or refused picture, or a gap in the numbering (one
// problem each, at its first field going forward and its last going back). None past the
// last one.
std::optional<std::int32_t> NextProblem(const RunModel& model, std::int32_t from, bool forward);

}  // namespace smartcar

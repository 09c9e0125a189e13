/*
 * Finds the shift between two runs' field numbers from the first speed above zero in each, in
 * index order.
 */
#include "run_alignment.h"

namespace smartcar {

namespace {

std::optional<std::int64_t> FirstMoving(const RunModel& run) {
    for (std::size_t i = 0; i < run.Size(); ++i) {
        if (const auto speed = run.Speed(i); speed && *speed > 0)
            return run.FieldAt(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> AlignedOffset(const RunModel& first, const RunModel& second) {
    const auto mine = FirstMoving(first);
    const auto theirs = FirstMoving(second);
    if (!mine || !theirs)
        return std::nullopt;
    // Starts at fields 12 and 5 give 7.
    return *mine - *theirs;
}

}  // namespace smartcar

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "run_model.h"

namespace smartcar {

// Which of a field's record values differ between two runs (a run and its replay, say).
enum DifferingValue : std::uint16_t {
    kRecordDiffers = 1,  // one has a record the other has not, or one fails and not the other
    kSpeedDiffers = 2,
    kRowCountDiffers = 4,
    kCentresDiffer = 8,
    kWidthsDiffer = 16,
    kPDiffers = 32,
    kBDiffers = 64,
    kKDiffers = 128,
};

struct FieldDifference {
    std::int32_t field = 0;  // in the first run's numbers
    std::uint16_t which = 0;
    std::uint8_t rows = 0;  // rows whose centre or width differs
};

// The values of the first run's field i against the other run's field j (none: the other
// run has no such field); a value counts as it does everywhere, present where its text
// converts. Zero when nothing differs.
FieldDifference FieldDifferenceOf(const RunModel& run, std::optional<std::size_t> i,
                                  const RunModel& other, std::optional<std::size_t> j);

// Every field where the two runs differ, ascending, the other run's field g standing beside
// the first run's g + offset; fields either run lacks altogether count where the other has
// a record.
std::vector<FieldDifference> RunDifferences(const RunModel& run, const RunModel& other,
                                            std::int64_t offset);

}  // namespace smartcar

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runs/run_model.h"

namespace smartcar {

// What one pixel column of the strip stands for: the fields whose span meets it
// (field numbers as real numbers, so that a zoomed view can give a column a part of one).
struct ColumnSummary {
    bool any = false;                              // a field number lies in the column
    RecordState record = RecordState::Pending;     // the worst of its records
    PictureState picture = PictureState::Pending;  // the worst of its pictures
    std::optional<std::int32_t> speedMin, speedMax, sumMin, sumMax;
};

// How bad a state is, for the column that holds several: a problem is never hidden by
// its neighbours.
int Severity(RecordState state);
int Severity(PictureState state);

// One summary for each of `columns` columns spanning field numbers [from, to). Fields the
// model does not hold (gaps) count as missing record and missing picture. Costs the fields
// in the span plus the columns.
std::vector<ColumnSummary> SummariseColumns(const RunModel& model, double from, double to,
                                            int columns);

}  // namespace smartcar

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "block_pyramid.h"
#include "runs/run_model.h"

namespace smartcar {

// What one pixel column of the strip stands for: the fields whose span meets it
// (field numbers as real numbers, so that a zoomed view can give a column a part of one).
struct ColumnSummary {
    bool any = false;                              // a field number lies in the column
    RecordState record = RecordState::Pending;     // the worst of its records
    PictureState picture = PictureState::Pending;  // the worst of its pictures
    std::optional<std::int32_t> speedMin, speedMax, sumMin, sumMax;

    void Merge(const ColumnSummary& other);
    void Add(const RunModel& model, std::size_t i);
};

// How bad a state is, for the column that holds several: a problem is never hidden by
// its neighbours.
int Severity(RecordState state);
int Severity(PictureState state);

// The strip's column summaries by blocks of fields (see BlockPyramid).
class SummaryBlocks {
  public:
    // Summarises the blocks completed since the last call, for this model.
    void Refresh(const RunModel& model);
    // The fields with index in [first, end), summarised.
    ColumnSummary Range(const RunModel& model, std::size_t first, std::size_t end) const;

  private:
    BlockPyramid<ColumnSummary> pyramid_;
};

// One summary for each of `columns` columns spanning field numbers [from, to). Fields the
// model does not hold (gaps) count as missing record and missing picture. With blocks, a
// column costs the blocks it spans; without, the fields.
std::vector<ColumnSummary> SummariseColumns(const RunModel& model, double from, double to,
                                            int columns, const SummaryBlocks* blocks = nullptr);

}  // namespace smartcar

#pragma once

#include <cstddef>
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

    void Merge(const ColumnSummary& other);
    void Add(const RunModel& model, std::size_t i);
};

// How bad a state is, for the column that holds several: a problem is never hidden by
// its neighbours.
int Severity(RecordState state);
int Severity(PictureState state);

// Summaries of the model's fields in blocks of 16, 256, 4,096 and 65,536 (by index), so
// that a column costs a few dozen fields and blocks, not the fields it covers. A block is
// summarised once all its fields are filled; until then its fields are read one by one.
class SummaryBlocks {
  public:
    static constexpr std::size_t kLevels = 4;
    static constexpr std::size_t kBranch = 16;

    // Summarises the blocks completed since the last call, for this model.
    void Refresh(const RunModel& model);
    // The fields with index in [first, end), summarised.
    ColumnSummary Range(const RunModel& model, std::size_t first, std::size_t end) const;

  private:
    struct Level {
        std::size_t size = 0;  // fields a block
        std::vector<ColumnSummary> blocks;
        std::vector<bool> done;
    };
    const RunModel* model_ = nullptr;
    std::size_t fields_ = 0;
    Level levels_[kLevels];
};

// One summary for each of `columns` columns spanning field numbers [from, to). Fields the
// model does not hold (gaps) count as missing record and missing picture. With blocks, a
// column costs the blocks it spans; without, the fields.
std::vector<ColumnSummary> SummariseColumns(const RunModel& model, double from, double to,
                                            int columns, const SummaryBlocks* blocks = nullptr);

}  // namespace smartcar

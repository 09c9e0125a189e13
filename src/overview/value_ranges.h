#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "runs/run_model.h"
#include "runs/run_stats.h"

namespace smartcar {

// The least and greatest of one value over blocks of fields (16, 256, 4,096 and 65,536 by
// index), so that a plot's column costs a few dozen reads, not the fields it covers. A
// block is summarised once its fields are all filled.
class ValueRanges {
  public:
    using Extent = std::optional<std::pair<double, double>>;

    void Refresh(const RunModel& model, const RunValue& value);
    // The least and greatest value of the fields with index in [first, end).
    Extent Range(const RunModel& model, std::size_t first, std::size_t end) const;

  private:
    static constexpr std::size_t kLevels = 4;
    static constexpr std::size_t kBranch = 16;
    struct Level {
        std::size_t size = 0;
        std::vector<Extent> blocks;
        std::vector<bool> done;
    };
    static void Widen(Extent& e, const Extent& by);

    const RunModel* model_ = nullptr;
    std::size_t fields_ = 0;
    RunValue value_{RunValue::Kind::Speed};
    Level levels_[kLevels];
};

}  // namespace smartcar

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "block_pyramid.h"
#include "runs/run_model.h"
#include "runs/run_stats.h"

namespace smartcar {

// The least and greatest of one value by blocks of fields (see BlockPyramid), so that a
// plot's column costs a few dozen reads, not the fields it covers.
class ValueRanges {
  public:
    using Extent = std::optional<std::pair<double, double>>;

    void Refresh(const RunModel& model, const RunValue& value);
    // The least and greatest value of the fields with index in [first, end).
    Extent Range(const RunModel& model, std::size_t first, std::size_t end) const;

  private:
    struct Summary {
        Extent extent;
        void Merge(const Summary& other);
        void Add(double value) { Merge({std::pair(value, value)}); }
    };
    void AddField(Summary& s, const RunModel& model, std::size_t i) const;

    RunValue value_{RunValue::Kind::Speed};
    BlockPyramid<Summary> pyramid_;
};

}  // namespace smartcar

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "run_model.h"
#include "run_value.h"

namespace smartcar {

// One value of every field, kept as a flat column, with its least and greatest by blocks of
// 8, 64, 512… fields, so that a plot's column costs a few dozen reads of two arrays, not the
// fields it covers nor a decoding of each. The column is made in chunks of 64 fields: a
// chunk is evaluated again only when one of its fields (or one its value reaches back to,
// for a derived value) was filled or changed since, so following a run or a survey going on
// costs what changed.
//
// The strip summarises by blocks too (BlockPyramid in the overview), but another thing: the
// records' and pictures' states and two fixed values, all from one pass over a field, in
// blocks that close once their fields are filled. A plot's values are any the user writes,
// derived ones reaching back over neighbours, so each is a column of its own, evaluated by
// chunks that a changed field reopens as far as the value reaches.
class ValueRanges {
  public:
    using Extent = std::optional<std::pair<double, double>>;

    void Refresh(const RunModel& model, const RunValue& value);
    // The least and greatest value of the fields with index in [first, end), as refreshed.
    Extent Range(std::size_t first, std::size_t end) const;
    // The value of the field with index i, as refreshed.
    std::optional<double> At(std::size_t i) const {
        if (i >= column_.size() || column_[i] != column_[i])  // NaN: none
            return std::nullopt;
        return column_[i];
    }
    std::size_t Bytes() const;

    static constexpr std::size_t kChunk = 64;
    static constexpr std::size_t kBranch = 8;

  private:
    void Reset();
    void Grow(std::size_t fields);
    // Evaluates the chunks [first, end) of `model`, keeping the fields filled_ says were.
    void Evaluate(const RunModel& model, std::size_t first, std::size_t end);
    // The blocks over the fields [first, end) summarised again from the column.
    void Summarise(std::size_t first, std::size_t end);

    RunValue value_{RunValue::Kind::Speed};
    bool valued_ = false;
    const RunModel* model_ = nullptr;
    std::uint64_t revision_ = 0;
    std::size_t reachChunks_ = 0;  // chunks before one that its values read
    std::vector<double> column_;   // NaN: the field has no value (or is not filled yet)
    // A chunk's fields filled when it was last evaluated, one bit each, and its state: done
    // once all its fields and those it reaches back to are filled, so it never changes again
    // unless the model says a field in reach did (stale: evaluated again whatever it holds).
    enum class Chunk : std::uint8_t { Open, Done, Stale };
    std::vector<std::uint64_t> filled_;
    std::vector<Chunk> chunks_;
    std::size_t open_ = 0;  // every chunk before it is done
    // Level l: the least and the greatest of each whole block of kBranch^(l+1) fields (empty
    // blocks: +inf and -inf), side by side so that a block costs one read.
    struct Extremes {
        double least, greatest;
    };
    std::vector<std::vector<Extremes>> levels_;
};

}  // namespace smartcar

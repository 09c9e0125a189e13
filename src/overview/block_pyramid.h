#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runs/run_model.h"

namespace smartcar {

// Summaries of a model's fields in blocks of 16, 256, 4,096 and 65,536 (by index), so that a
// range of fields costs a few dozen fields and blocks, not the fields it covers. A block is
// summarised once all its fields are filled; until then its fields are read one by one.
// A Summary is a value with Merge(const Summary&); `add(summary, index)` takes in one field.
template <class Summary>
class BlockPyramid {
  public:
    static constexpr std::size_t kLevels = 4;
    static constexpr std::size_t kBranch = 16;

    // Summarises the blocks completed since the last call; all anew for another model, a
    // model filled again in places (its revision), or when `reset`. Fields added at the end
    // cost only their own blocks.
    template <class Add, class Filled>
    void Refresh(const RunModel& model, bool reset, Add add, Filled filled) {
        const std::size_t n = model.Size();
        const std::uint64_t revision = model.Revision();
        // Blocks holding a field changed since are summarised again.
        const auto reopen = [this](std::size_t i) {
            for (Level& level : levels_) {
                const std::size_t b = i / level.size;
                if (b < level.done.size()) {
                    level.done[b] = false;
                    level.open = std::min(level.open, b);
                }
            }
        };
        if (!reset && model_ == &model && n >= fields_ && revision != revision_ &&
            model.ChangesSince(revision_, revision, reopen)) {
            revision_ = revision;
        }
        if (reset || model_ != &model || n < fields_ || revision != revision_) {
            model_ = &model;
            fields_ = 0;
            revision_ = revision;
            std::size_t size = kBranch;
            for (Level& level : levels_) {
                level.size = size;
                level.blocks.clear();
                level.done.clear();
                level.open = 0;
                size *= kBranch;
            }
        }
        if (n > fields_) {
            fields_ = n;
            for (Level& level : levels_) {
                level.blocks.resize(n / level.size, Summary{});
                level.done.resize(n / level.size, false);
            }
        }
        // Each level from the one below it; the lowest from the fields. Blocks before a
        // level's first open one are done and stay so.
        for (std::size_t l = 0; l < kLevels; ++l) {
            Level& level = levels_[l];
            while (level.open < level.done.size() && level.done[level.open])
                ++level.open;
            for (std::size_t b = level.open; b < level.blocks.size(); ++b) {
                if (level.done[b])
                    continue;
                Summary s{};
                bool complete = true;
                for (std::size_t k = b * kBranch; k < (b + 1) * kBranch && complete; ++k) {
                    if (l == 0) {
                        complete = filled(k);
                        add(s, k);
                    } else {
                        complete = levels_[l - 1].done[k];
                        s.Merge(levels_[l - 1].blocks[k]);
                    }
                }
                if (complete) {
                    level.blocks[b] = s;
                    level.done[b] = true;
                }
            }
        }
    }

    // The fields with index in [first, end), summarised.
    template <class Add>
    Summary Range(std::size_t first, std::size_t end, Add add) const {
        Summary s{};
        for (std::size_t i = first; i < end;) {
            // The largest summarised block that starts here and ends in the range.
            const Level* used = nullptr;
            for (const Level& level : levels_) {
                if (level.size == 0 || i % level.size != 0 || i + level.size > end)
                    break;
                const std::size_t b = i / level.size;
                if (b >= level.blocks.size() || !level.done[b])
                    break;
                used = &level;
            }
            if (used != nullptr) {
                s.Merge(used->blocks[i / used->size]);
                i += used->size;
            } else {
                add(s, i++);
            }
        }
        return s;
    }

  private:
    struct Level {
        std::size_t size = 0;  // fields a block
        std::vector<Summary> blocks;
        std::vector<bool> done;
        std::size_t open = 0;  // every block before it is done
    };
    const RunModel* model_ = nullptr;
    std::size_t fields_ = 0;
    std::uint64_t revision_ = 0;
    Level levels_[kLevels];
};

}  // namespace smartcar

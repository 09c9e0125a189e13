#include "value_ranges.h"

#include <algorithm>

namespace smartcar {

void ValueRanges::Widen(Extent& e, const Extent& by) {
    if (!by)
        return;
    e = e ? std::pair(std::min(e->first, by->first), std::max(e->second, by->second)) : by;
}

void ValueRanges::Refresh(const RunModel& model, const RunValue& value) {
    const std::size_t n = model.Size();
    if (model_ != &model || fields_ != n || !(value_ == value)) {
        model_ = &model;
        fields_ = n;
        value_ = value;
        std::size_t size = kBranch;
        for (Level& level : levels_) {
            level.size = size;
            level.blocks.assign(n / size, std::nullopt);
            level.done.assign(n / size, false);
            size *= kBranch;
        }
    }
    for (std::size_t l = 0; l < kLevels; ++l) {
        Level& level = levels_[l];
        for (std::size_t b = 0; b < level.blocks.size(); ++b) {
            if (level.done[b])
                continue;
            Extent e;
            bool filled = true;
            for (std::size_t k = b * kBranch; k < (b + 1) * kBranch && filled; ++k) {
                if (l == 0) {
                    filled = model.Record(k) != RecordState::Pending;
                    if (const auto v = value.Of(model, k))
                        Widen(e, std::pair(*v, *v));
                } else {
                    filled = levels_[l - 1].done[k];
                    Widen(e, levels_[l - 1].blocks[k]);
                }
            }
            if (filled) {
                level.blocks[b] = e;
                level.done[b] = true;
            }
        }
    }
}

ValueRanges::Extent ValueRanges::Range(const RunModel& model, std::size_t first,
                                       std::size_t end) const {
    Extent e;
    for (std::size_t i = first; i < end;) {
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
            Widen(e, used->blocks[i / used->size]);
            i += used->size;
        } else {
            if (const auto v = value_.Of(model, i))
                Widen(e, std::pair(*v, *v));
            ++i;
        }
    }
    return e;
}

}  // namespace smartcar

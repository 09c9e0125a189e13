#include "series.h"

#include <algorithm>

namespace smartcar {

void Series::Add(double x, double y) {
    ++count_;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    if (kind_ == SeriesKind::Point) {
        arrival_.push_back({x, y});
        return;
    }
    auto group = groups_.end();
    if (groups_.empty() || groups_.back().x < x) {
        group = groups_.insert(groups_.end(), XGroup{x, {}, y, y});
    } else {
        group = std::lower_bound(groups_.begin(), groups_.end(), x,
                                 [](const XGroup& g, double value) { return g.x < value; });
        if (group->x != x)
            group = groups_.insert(group, XGroup{x, {}, y, y});
    }
    group->ys.push_back(y);
    group->minY = std::min(group->minY, y);
    group->maxY = std::max(group->maxY, y);
    ordered_.clear();
    orderedCount_ = 0;
}

void Series::Clear() {
    count_ = 0;
    groups_.clear();
    arrival_.clear();
    ordered_.clear();
    orderedCount_ = 0;
    minX_ = std::numeric_limits<double>::infinity();
    maxX_ = -std::numeric_limits<double>::infinity();
}

const std::vector<ChartPoint>& Series::Points() const {
    if (orderedCount_ == count_)
        return ordered_;
    if (kind_ == SeriesKind::Line) {
        ordered_.clear();
        for (const XGroup& g : groups_) {
            for (double y : g.ys)
                ordered_.push_back({g.x, y});
        }
        orderedCount_ = count_;
        return ordered_;
    }
    // Only the points added since the last read are sorted; a stable sort and a merge that
    // takes the held points first keep equal x in the order added.
    const auto byX = [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; };
    const auto held = static_cast<std::ptrdiff_t>(ordered_.size());
    ordered_.insert(ordered_.end(), arrival_.begin() + held, arrival_.end());
    std::stable_sort(ordered_.begin() + held, ordered_.end(), byX);
    std::inplace_merge(ordered_.begin(), ordered_.begin() + held, ordered_.end(), byX);
    orderedCount_ = count_;
    return ordered_;
}

}  // namespace smartcar

#include "series.h"

#include <algorithm>

namespace smartcar {

void Series::Add(double x, double y) {
    ++count_;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    if (kind_ == SeriesKind::Point) {
        runs_.push_back({x, 0, y, 1});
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

void Series::AddRun(double x0, double dx, double y, std::size_t count) {
    if (count == 0)
        return;
    if (kind_ == SeriesKind::Line) {
        for (std::size_t k = 0; k < count; ++k)
            Add(x0 + static_cast<double>(k) * dx, y);
        return;
    }
    const PointRun run{x0, dx, y, count};
    runs_.push_back(run);
    count_ += count;
    minX_ = std::min({minX_, run.X(0), run.X(count - 1)});
    maxX_ = std::max({maxX_, run.X(0), run.X(count - 1)});
}

const std::vector<ChartPoint>& Series::Arrival() const {
    std::size_t held = 0;
    std::size_t run = 0;
    // Spell out only the runs added since the last call.
    for (; run < runs_.size() && held + runs_[run].count <= arrival_.size(); ++run) {
        held += runs_[run].count;
    }
    for (; run < runs_.size(); ++run) {
        for (std::size_t k = 0; k < runs_[run].count; ++k)
            arrival_.push_back({runs_[run].X(k), runs_[run].y});
    }
    return arrival_;
}

void Series::Clear() {
    count_ = 0;
    groups_.clear();
    runs_.clear();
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
    const auto& arrival = Arrival();
    ordered_.insert(ordered_.end(), arrival.begin() + held, arrival.end());
    std::stable_sort(ordered_.begin() + held, ordered_.end(), byX);
    std::inplace_merge(ordered_.begin(), ordered_.begin() + held, ordered_.end(), byX);
    orderedCount_ = count_;
    return ordered_;
}

}  // namespace smartcar

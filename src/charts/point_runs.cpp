#include "point_runs.h"

#include <algorithm>

namespace smartcar {

void PointRuns::AddRun(double x0, double dx, double y, std::size_t count) {
    if (count == 0)
        return;
    runs_.push_back({x0, dx, y, count});
    count_ += count;
}

void PointRuns::Clear() {
    runs_.clear();
    arrival_.clear();
    ordered_.clear();
    count_ = 0;
}

const std::vector<ChartPoint>& PointRuns::Arrival() const {
    std::size_t held = 0;
    std::size_t run = 0;
    // Spell out only the runs added since the last call.
    for (; run < runs_.size() && held + runs_[run].count <= arrival_.size(); ++run)
        held += runs_[run].count;
    for (; run < runs_.size(); ++run) {
        for (std::size_t k = 0; k < runs_[run].count; ++k)
            arrival_.push_back({runs_[run].X(k), runs_[run].y});
    }
    return arrival_;
}

const std::vector<ChartPoint>& PointRuns::Ordered() const {
    if (ordered_.size() == count_)
        return ordered_;
    // Only the points added since the last read are sorted; a stable sort and a merge that
    // takes the held points first keep equal x in the order added.
    const auto byX = [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; };
    const auto held = static_cast<std::ptrdiff_t>(ordered_.size());
    const auto& arrival = Arrival();
    ordered_.insert(ordered_.end(), arrival.begin() + held, arrival.end());
    std::stable_sort(ordered_.begin() + held, ordered_.end(), byX);
    std::inplace_merge(ordered_.begin(), ordered_.begin() + held, ordered_.end(), byX);
    return ordered_;
}

}  // namespace smartcar

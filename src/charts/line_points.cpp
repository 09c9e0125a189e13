#include "line_points.h"

#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

// Equal down to the sign of zero, so that a point spelt out is the point added.
bool Same(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

void LinePoints::Add(double x, double y) {
    ++count_;
    std::size_t end = points_.size();
    if (!points_.empty() && points_.back().x > x) {
        end = static_cast<std::size_t>(
            std::upper_bound(points_.begin(), points_.end(), x,
                             [](double value, const ChartPoint& p) { return value < p.x; }) -
            points_.begin());
    }
    if (end == 0 || !Same(points_[end - 1].x, x)) {
        Insert(end, {{x, y}});
        return;
    }
    const std::size_t last = end - 1;
    auto repeat = std::lower_bound(repeats_.begin(), repeats_.end(), last,
                                   [](const Repeat& r, std::size_t at) { return r.last < at; });
    if (repeat != repeats_.end() && repeat->last == last) {
        if (Same(PassPoint(*repeat, repeat->phase).y, y)) {
            if (++repeat->phase == repeat->period) {
                repeat->phase = 0;
                ++repeat->times;
            }
            return;
        }
        // The repetition ends here: its unfinished pass is stored as it stands, then y.
        std::vector<ChartPoint> tail;
        for (std::uint32_t k = 0; k < repeat->phase; ++k)
            tail.push_back(PassPoint(*repeat, k));
        tail.push_back({x, y});
        repeat->phase = 0;
        if (repeat->Extra() == 0)
            repeats_.erase(repeat);
        Insert(end, tail);
        return;
    }
    if (Same(points_[last].y, y)) {
        repeats_.insert(repeat, Repeat{last, 1, 0, 1});
        return;
    }
    // The one before must follow directly in the order added: no repetition after it.
    const bool pairFree = last > 0 && Same(points_[last - 1].x, x) &&
                          (repeat == repeats_.begin() || std::prev(repeat)->last != last - 1);
    if (pairFree && Same(points_[last - 1].y, y)) {
        repeats_.insert(repeat, Repeat{last, 2, 1, 0});
        return;
    }
    Insert(end, {{x, y}});
}

void LinePoints::Insert(std::size_t at, const std::vector<ChartPoint>& points) {
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(at), points.begin(), points.end());
    auto moved = std::lower_bound(repeats_.begin(), repeats_.end(), at,
                                  [](const Repeat& r, std::size_t i) { return r.last < i; });
    for (; moved != repeats_.end(); ++moved)
        moved->last += points.size();
}

void LinePoints::Clear() {
    points_.clear();
    repeats_.clear();
    count_ = 0;
}

std::vector<ChartPoint> LinePoints::SpeltOut() const {
    std::vector<ChartPoint> out;
    out.reserve(count_);
    auto repeat = repeats_.begin();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        out.push_back(points_[i]);
        if (repeat == repeats_.end() || repeat->last != i)
            continue;
        for (std::size_t t = 0; t < repeat->times; ++t) {
            for (std::uint32_t k = 0; k < repeat->period; ++k)
                out.push_back(PassPoint(*repeat, k));
        }
        for (std::uint32_t k = 0; k < repeat->phase; ++k)
            out.push_back(PassPoint(*repeat, k));
        ++repeat;
    }
    return out;
}

}  // namespace smartcar

/*
 * Routes points to one of two stores by the series' kind, while the count and x range are kept
 * here for both. Reading a line series spells it out into a cache.
 */
#include "series.h"

#include <algorithm>

namespace smartcar {

void Series::Add(double x, double y) {
    ++count_;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    if (kind_ == SeriesKind::Point) {
        runs_.Add(x, y);
    } else {
        line_.Add(x, y);
    }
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
    runs_.AddRun(x0, dx, y, count);
    count_ += count;
    // X(k) moves one way, so its ends bound the run: x0 10, dx -2, count 3 gives 6 to 10.
    minX_ = std::min({minX_, run.X(0), run.X(count - 1)});
    maxX_ = std::max({maxX_, run.X(0), run.X(count - 1)});
}

void Series::Clear() {
    count_ = 0;
    line_.Clear();
    runs_.Clear();
    spelt_.clear();
    speltCount_ = 0;
    minX_ = std::numeric_limits<double>::infinity();
    maxX_ = -std::numeric_limits<double>::infinity();
}

const std::vector<ChartPoint>& Series::Points() const {
    if (kind_ == SeriesKind::Point)
        return runs_.Ordered();
    // Between clears the count only grows, so an equal count means the cache is current.
    if (speltCount_ != count_) {
        spelt_ = line_.SpeltOut();
        speltCount_ = count_;
    }
    return spelt_;
}

}  // namespace smartcar

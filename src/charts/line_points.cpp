/*
 * Keeps points sorted by x and folds repeated ones into counts. Add finds the end of the new
 * point's run of equal x, then either advances a repetition or stores the point through Insert,
 * which also drops outdated summaries and shifts the repetitions behind it. Readers build the
 * summaries on demand in mutable members, so even const calls on one object must not run at the
 * same time.
 */
#include "line_points.h"

#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

// Equal down to the sign of zero, so that a point spelt out is the point added.
bool Same(double a, double b) {
    // 0.0 and -0.0 compare equal but differ here, and a NaN matches nothing, so repeated NaN
    // values of y are stored one by one.
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

void LinePoints::Add(double x, double y) {
    ++count_;
    std::size_t end = points_.size();
    // A point at or beyond the last x goes to the end without a search. An earlier one goes behind
    // all points of equal x, which keeps their order of arrival.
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
    // Finds the repetition ending at `last`, or else the place where a new one keeps repeats_
    // ascending.
    auto repeat = std::lower_bound(repeats_.begin(), repeats_.end(), last,
                                   [](const Repeat& r, std::size_t at) { return r.last < at; });
    if (repeat != repeats_.end() && repeat->last == last) {
        // `phase` is the index of the point expected next. For A B A B A, A and B are stored, the
        // third point sets phase to 1, the fourth completes a pass and the fifth sets phase to 1
        // again.
        if (Same(PassPoint(*repeat, repeat->phase).y, y)) {
            if (++repeat->phase == repeat->period) {
                repeat->phase = 0;
                ++repeat->times;
            }
            return;
        }
        // The repetition ends here: its unfinished pass is stored as it stands, then y.
        std::vector<ChartPoint> tail;
        // Copied out before repeats_ and points_ change, as PassPoint reads both. After A B A,
        // adding C stores A C behind A B and drops the repetition, which has no full pass; after A
        // B A B A it keeps one pass.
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
        // The new point is already the first of the second pass, hence phase 1 and no full pass
        // yet.
        repeats_.insert(repeat, Repeat{last, 2, 1, 0});
        return;
    }
    Insert(end, {{x, y}});
}

void LinePoints::Insert(std::size_t at, const std::vector<ChartPoint>& points) {
    // The blocks from the one it lands in onward hold other points now.
    blocks_.resize(std::min(blocks_.size(), at / kBlock));
    for (std::size_t level = 0; level < kLevels; ++level) {
        Distinct& d = distinct_[level];
        d.counts.resize(std::min(d.counts.size(), at / SpanSize(level)));
        d.latest.resize(d.counts.size() * Cap(level));
        d.ys.resize(d.counts.size() * Cap(level));
    }
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(at), points.begin(), points.end());
    // A repetition ending just before `at` stays put; those ending at or after it move with their
    // points. Add inserts only behind a whole run of equal x, so no repetition is split.
    auto moved = std::lower_bound(repeats_.begin(), repeats_.end(), at,
                                  [](const Repeat& r, std::size_t i) { return r.last < i; });
    for (; moved != repeats_.end(); ++moved)
        moved->last += points.size();
}

void LinePoints::Clear() {
    points_.clear();
    blocks_.clear();
    for (Distinct& d : distinct_) {
        d.latest.clear();
        d.ys.clear();
        d.counts.clear();
    }
    repeats_.clear();
    count_ = 0;
}

std::pair<double, double> YExtentOf(const ChartPoint* points, std::size_t n) {
    // Four independent lanes: each comparison waits on its own lane's last, not on every
    // one before it.
    double lo[4], hi[4];
    for (int k = 0; k < 4; ++k)
        lo[k] = hi[k] = points[0].y;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double y = points[i + static_cast<std::size_t>(k)].y;
            lo[k] = y < lo[k] ? y : lo[k];
            hi[k] = hi[k] < y ? y : hi[k];
        }
    }
    // The last one to three points, when n is no multiple of four, go through the first lane.
    for (; i < n; ++i) {
        lo[0] = points[i].y < lo[0] ? points[i].y : lo[0];
        hi[0] = hi[0] < points[i].y ? points[i].y : hi[0];
    }
    return {std::min({lo[0], lo[1], lo[2], lo[3]}), std::max({hi[0], hi[1], hi[2], hi[3]})};
}

std::pair<double, double> LinePoints::StoredYExtent(std::size_t first, std::size_t end) const {
    // Rounds the start up and the end down to whole blocks. From 100 to 400, blocks 2 to 5 cover
    // 128 to 383, and the edges 100 to 127 and 384 to 399 are scanned point by point.
    const std::size_t firstWhole = (first + kBlock - 1) / kBlock;
    const std::size_t endWhole = end / kBlock;
    if (firstWhole >= endWhole)
        return YExtentOf(points_.data() + first, end - first);
    // Filled from block 0 without gaps, even before `first`, because a block's position in the
    // vector is its number.
    while (blocks_.size() < endWhole) {
        const std::size_t b = blocks_.size();
        blocks_.push_back(YExtentOf(points_.data() + b * kBlock, kBlock));
    }
    std::pair<double, double> extent = blocks_[firstWhole];
    const auto take = [&extent](std::pair<double, double> e) {
        extent.first = std::min(extent.first, e.first);
        extent.second = std::max(extent.second, e.second);
    };
    for (std::size_t b = firstWhole + 1; b < endWhole; ++b)
        take(blocks_[b]);
    if (first < firstWhole * kBlock)
        take(YExtentOf(points_.data() + first, firstWhole * kBlock - first));
    if (endWhole * kBlock < end)
        take(YExtentOf(points_.data() + endWhole * kBlock, end - endWhole * kBlock));
    return extent;
}

std::span<const std::uint32_t> LinePoints::LatestOfEachY(std::size_t level,
                                                         std::size_t span) const {
    Distinct& d = distinct_[level];
    // Spans are summarised in order, since each one's slots are found from its number. The
    // returned view lasts only until more summaries are added or points are inserted.
    while (d.counts.size() <= span)
        Summarize(level, d.counts.size());
    if (d.counts[span] == kMany)
        return {};
    return {d.latest.data() + span * Cap(level), d.counts[span]};
}

std::span<const double> LinePoints::LatestYs(std::size_t level, std::size_t span) const {
    // This call also builds the summary, so it must come before ys is read.
    const std::size_t n = LatestOfEachY(level, span).size();
    return {distinct_[level].ys.data() + span * Cap(level), n};
}

// Walks from the latest point to the earliest, so the first sight of a y is its latest point and
// later sights are skipped.
void LinePoints::Summarize(std::size_t level, std::size_t span) const {
    const std::size_t cap = Cap(level);
    std::vector<std::uint32_t> latest;
    std::vector<double> ys;
    latest.reserve(cap + 1);
    ys.reserve(cap + 1);
    // False once more than the cap differ.
    const auto take = [&](std::size_t i) {
        const double y = points_[i].y;
        if (std::find(ys.begin(), ys.end(), y) != ys.end())
            return true;
        ys.push_back(y);
        latest.push_back(static_cast<std::uint32_t>(i));
        // At level 0 the 33rd distinct y ends the search, at level 1 the 65th.
        return ys.size() <= cap;
    };
    bool few = true;
    const std::size_t first = span * SpanSize(level);
    if (level == 0) {
        // The test comes before the decrement takes effect, so index `first` is visited and the
        // unsigned index never wraps before use, even in span 0.
        for (std::size_t i = first + kBlock; few && i-- > first;)
            few = take(i);
    } else {
        // From the parts' own summaries, latest part first: a later point of a y hides
        // every earlier one.
        const std::size_t parts = SpanSize(level) / SpanSize(level - 1);
        // Span 2 of level 1 starts at point 2048 and is built from parts 47 down to 32.
        for (std::size_t part = first / SpanSize(level - 1) + parts;
             few && part-- > first / SpanSize(level - 1);) {
            const auto inPart = LatestOfEachY(level - 1, part);
            // A part with too many values keeps no list to merge, so the larger span counts as
            // having too many as well, whatever its own cap.
            few = !inPart.empty();
            for (std::size_t k = 0; few && k < inPart.size(); ++k)
                few = take(inPart[k]);
        }
    }
    Distinct& d = distinct_[level];
    // Slots are set aside even for a span with too many values, so that later spans keep their
    // offsets.
    d.latest.resize((span + 1) * cap);
    d.ys.resize((span + 1) * cap);
    if (!few) {
        d.counts.push_back(kMany);
        return;
    }
    std::copy(latest.begin(), latest.end(),
              d.latest.begin() + static_cast<std::ptrdiff_t>(span * cap));
    std::copy(ys.begin(), ys.end(), d.ys.begin() + static_cast<std::ptrdiff_t>(span * cap));
    // Added last, because the length of counts tells how many spans are summarised.
    d.counts.push_back(static_cast<std::uint16_t>(latest.size()));
}

std::vector<ChartPoint> LinePoints::SpeltOut() const {
    std::vector<ChartPoint> out;
    out.reserve(count_);
    // One iterator suffices, as repetitions are ordered by the stored index they follow. Stored A
    // B with period 2, times 2 and phase 1 gives A B A B A B A.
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

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "chart_point.h"

namespace smartcar {

// A line series' points in ascending x, equal x in the order added, in one flat array. The
// window adds some points again and again at one x (the setpoint's ends and the track's
// centre line at every playback step); a point that carries on a repetition at the end of
// its x (the same point again, or the last two alternating) is counted, not stored, so a
// run's history costs its distinct points and such an add never moves the array.
// The least and greatest y of n > 0 points.
std::pair<double, double> YExtentOf(const ChartPoint* points, std::size_t n);

class LinePoints {
  public:
    // After the `period` stored points ending at `last` (all of one x) come `times` more
    // passes over them, then their first `phase` once more.
    struct Repeat {
        std::size_t last;
        std::uint32_t period;
        std::uint32_t phase;
        std::size_t times;
        std::size_t Extra() const { return times * period + phase; }
    };

    void Add(double x, double y);
    void Clear();
    std::size_t Count() const { return count_; }

    const std::vector<ChartPoint>& Stored() const { return points_; }
    // Ascending in `last`; at most one ends at a stored point.
    const std::vector<Repeat>& Repeats() const { return repeats_; }
    // The k-th point of a repetition's pass.
    const ChartPoint& PassPoint(const Repeat& r, std::uint32_t k) const {
        return points_[r.last + 1 - r.period + k];
    }
    // Every point as added, repetitions spelt out.
    std::vector<ChartPoint> SpeltOut() const;

    // The least and greatest y of the stored points first .. end - 1 (end > first): whole
    // blocks of kBlock from their summaries, kept until a point is inserted before their end,
    // so that a long history's pixel columns cost their blocks, not their points.
    static constexpr std::size_t kBlock = 64;
    std::pair<double, double> StoredYExtent(std::size_t first, std::size_t end) const;

    // The stored indices of the latest point of each distinct y among the stored points of
    // one aligned span, latest first; empty where more differ than Cap(level). A span of
    // one pixel column draws a marker at each of them alone, so a long history's columns
    // cost their distinct values. Spans at level 1 hold 16 of level 0; both are kept as
    // the extents are. The span must be stored whole.
    static constexpr std::size_t kLevels = 2;
    static constexpr std::size_t SpanSize(std::size_t level) {
        return level == 0 ? kBlock : 16 * kBlock;
    }
    static constexpr std::size_t Cap(std::size_t level) { return level == 0 ? kBlock / 2 : kBlock; }
    std::span<const std::uint32_t> LatestOfEachY(std::size_t level, std::size_t span) const;
    // Their y values, in the same order: read from the summary, a span's markers touch
    // none of its points.
    std::span<const double> LatestYs(std::size_t level, std::size_t span) const;

  private:
    struct Distinct {
        std::vector<std::uint32_t> latest;  // Cap(level) slots per span
        std::vector<double> ys;             // their y values, the same slots
        std::vector<std::uint16_t> counts;  // kMany where more differ
    };
    static constexpr std::uint16_t kMany = 0xffff;
    void Summarize(std::size_t level, std::size_t span) const;

    void Insert(std::size_t at, const std::vector<ChartPoint>& points);

    std::vector<ChartPoint> points_;
    mutable std::vector<std::pair<double, double>> blocks_;  // block b: b * kBlock onward
    mutable std::array<Distinct, kLevels> distinct_;
    std::vector<Repeat> repeats_;
    std::size_t count_ = 0;
};

}  // namespace smartcar

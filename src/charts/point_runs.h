#pragma once

#include <cstddef>
#include <vector>

#include "chart_point.h"

namespace smartcar {

// Points added one after another at one y with x one step apart:
// (x0 + k * dx, y) for k = 0 .. count - 1, in that order.
struct PointRun {
    double x0;
    double dx;
    double y;
    std::size_t count;
    double X(std::size_t k) const { return x0 + static_cast<double>(k) * dx; }
};

// A point series' points in the order added, as runs of evenly spaced points: drawn
// without regard to order, so the ascending order is built only when someone reads it. A
// track band of 200,001 points arriving in falling x is one run, stored and drawn at the
// cost of the pixels it covers.
class PointRuns {
  public:
    void Add(double x, double y) { AddRun(x, 0, y, 1); }
    void AddRun(double x0, double dx, double y, std::size_t count);
    void Clear();

    const std::vector<PointRun>& Runs() const { return runs_; }
    // The points in the order added.
    const std::vector<ChartPoint>& Arrival() const;
    // The points in ascending x, equal x in the order added.
    const std::vector<ChartPoint>& Ordered() const;

  private:
    std::vector<PointRun> runs_;
    std::size_t count_ = 0;
    mutable std::vector<ChartPoint> arrival_;  // runs_ spelt out, when someone asks
    mutable std::vector<ChartPoint> ordered_;
};

}  // namespace smartcar

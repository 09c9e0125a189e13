/*
 * Turns a press, moves and a release into new axis ranges. Press stores the position and both
 * ranges, Move scrolls from those stored values, and Release applies a zoom or goes back, so the
 * calls must come in that order. Zooming and scrolling both set their ranges through
 * SetBoundedRange.
 */
#include "chart_zoom.h"

#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace smartcar {

namespace {
constexpr int kDragThreshold = 4;
constexpr double kTicksAtSmallestSpan = 10;
}  // namespace

double ChartZoom::SmallestSpan(double low, double high) {
    // The end farther from zero has the coarser doubles, so it decides. Near 1 the result is 0.01;
    // near 1e12 neighbours lie about 0.00012 apart, which gives about 1.22.
    const double magnitude = std::max(std::abs(low), std::abs(high));
    // Ten steps of the distance between neighbouring doubles there, whatever the labels.
    const double grain = std::nextafter(magnitude, INFINITY) - magnitude;
    return std::max(kSmallestTickStep * kTicksAtSmallestSpan, 1e4 * grain);
}

void ChartZoom::SetBoundedRange(Axis& axis, double low, double high) {
    // An infinite or NaN end leaves the axis as it was.
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    if (low > high)
        std::swap(low, high);
    const double smallest = SmallestSpan(low, high);
    if (high - low < smallest) {
        // Halving before adding keeps the sum of two huge ends from overflowing. A request for
        // 5.000 to 5.002 becomes 4.996 to 5.006.
        const double centre = low / 2 + high / 2;
        low = centre - smallest / 2;
        high = centre + smallest / 2;
    }
    axis.SetUserRange(low, high);
}

void ChartZoom::Press(Qt::MouseButton button, QPoint at) {
    button_ = button;
    start_ = now_ = at;
    dragged_ = false;
    minX_ = bottom_.Minimum();
    maxX_ = bottom_.Maximum();
    minY_ = left_.Minimum();
    maxY_ = left_.Maximum();
}

bool ChartZoom::Move(QPoint at, const QRect& plot) {
    now_ = at;
    const QPoint moved = now_ - start_;
    if (std::abs(moved.x()) > kDragThreshold || std::abs(moved.y()) > kDragThreshold)
        dragged_ = true;
    // A right button scrolls once it drags; a right click without a drag opens the menu.
    if (button_ == Qt::RightButton && dragged_) {
        // Scrolling moves both axes by the distance dragged, in axis units.
        const double dx = (now_.x() - start_.x()) * (maxX_ - minX_) / std::max(1, plot.width());
        const double dy = (now_.y() - start_.y()) * (maxY_ - minY_) / std::max(1, plot.height());
        SetBoundedRange(bottom_, minX_ - dx, maxX_ - dx);
        // Added, not subtracted, because pixel rows grow downward while values grow upward.
        SetBoundedRange(left_, minY_ + dy, maxY_ + dy);
    }
    return button_ != Qt::NoButton;
}

void ChartZoom::Release(QPoint at, const PlotMapping& view) {
    const Qt::MouseButton button = button_;
    button_ = Qt::NoButton;
    now_ = at;
    const QPoint moved = now_ - start_;
    if (button == Qt::LeftButton && moved.x() > kDragThreshold && moved.y() > kDragThreshold) {
        SetBoundedRange(bottom_, view.ValueX(start_.x()), view.ValueX(now_.x()));
        // The lower edge of the rectangle holds the smaller value, so it comes first.
        SetBoundedRange(left_, view.ValueY(now_.y()), view.ValueY(start_.y()));
    } else if (button == Qt::LeftButton && moved.x() < -kDragThreshold) {
        GoBack();
    }
}

bool ChartZoom::RightClick(QPoint at) const {
    const QPoint moved = at - start_;
    // The distance is tested again because the release may lie farther away than the last move
    // reported.
    return button_ == Qt::RightButton && !dragged_ && std::abs(moved.x()) <= kDragThreshold &&
           std::abs(moved.y()) <= kDragThreshold;
}

void ChartZoom::GoBack() {
    bottom_.RestoreProgramRange();
    left_.RestoreProgramRange();
}

}  // namespace smartcar

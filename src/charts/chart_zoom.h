#pragma once

#include <QPoint>
#include <QRect>

#include "axis.h"
#include "plot_mapping.h"

namespace smartcar {

// The chart's mouse zoom and scroll, apart from its drawing. A rectangle dragged down to
// the right zooms into it; a drag to the left or a double click goes back to the range
// the program last set; a right drag scrolls. A zoom never goes below the smallest span
// at which tick labels of three decimals stay distinct, so no number of zooms can leave
// the axes too narrow to label or to step through.
class ChartZoom {
  public:
    ChartZoom(Axis& bottom, Axis& left) : bottom_(bottom), left_(left) {}

    void Press(Qt::MouseButton button, QPoint at);
    // True when the chart must repaint.
    bool Move(QPoint at, const QRect& plot);
    // `view`: the plot as it is drawn now, for the values under the mouse.
    void Release(QPoint at, const PlotMapping& view);
    // A press and release of the right button that did not drag: a click, for the menu.
    bool RightClick(QPoint at) const;
    void GoBack();

    // The rectangle being dragged for a zoom, if any.
    bool Dragging() const { return button_ == Qt::LeftButton; }
    QRect DragRect() const { return QRect(start_, now_).normalized(); }

    // The smallest span a zoom may leave on an axis around the given values: a thousandth
    // per tick for ten ticks, more where doubles are too coarse for three decimals.
    static double SmallestSpan(double low, double high);
    // A user range of at least the smallest span, centred where the user asked.
    static void SetBoundedRange(Axis& axis, double low, double high);

  private:
    Axis& bottom_;
    Axis& left_;
    QPoint start_;
    QPoint now_;
    Qt::MouseButton button_ = Qt::NoButton;
    bool dragged_ = false;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;  // the ranges at the press
};

}  // namespace smartcar

#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <optional>

namespace smartcar {

// The pan gesture every whole-run view shares, so that the same buttons do the same thing
// on the strip and on each plot: a middle or right drag moves the view, and a right press
// released without moving is a click, which opens the view's menu.
class ViewDrag {
  public:
    // A press: true when it starts a pan, the view then starting at `viewFrom`.
    bool Press(const QMouseEvent& event, double viewFrom);
    // A move while a pan goes on: the pixels dragged since the press, once the pointer has
    // moved far enough to be a drag rather than a shaky click; none otherwise.
    std::optional<double> Move(const QMouseEvent& event);
    // The release ends the pan: true when it was a right click without a drag.
    bool Release(const QMouseEvent& event);

    bool Active() const { return from_.has_value(); }
    // Where the view started when the pan did.
    double ViewFrom() const { return viewFrom_; }

  private:
    static constexpr int kDragPixels = 4;

    std::optional<QPoint> from_;
    bool moved_ = false;
    double viewFrom_ = 0;
};

}  // namespace smartcar

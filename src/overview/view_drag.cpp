/*
 * Follows one pan from press to release. The press point in from_ also marks that a pan is on, and
 * moved_ tells a drag from a click.
 */
#include "view_drag.h"

namespace smartcar {

bool ViewDrag::Press(const QMouseEvent& event, double viewFrom) {
    if (event.button() != Qt::MiddleButton && event.button() != Qt::RightButton)
        return false;
    from_ = event.position().toPoint();
    moved_ = false;
    viewFrom_ = viewFrom;
    return true;
}

std::optional<double> ViewDrag::Move(const QMouseEvent& event) {
    if (!from_)
        return std::nullopt;
    const QPoint at = event.position().toPoint();
    // The threshold counts only until first passed: 3 across and 0 down gives none, 3 and 1 starts
    // the drag, and moving back towards the press point then still pans.
    if (!moved_ && (at - *from_).manhattanLength() < kDragPixels)
        return std::nullopt;
    moved_ = true;
    return event.position().x() - from_->x();
}

bool ViewDrag::Release(const QMouseEvent& event) {
    // Worked out before from_ is reset, since a click needs its press.
    const bool click = event.button() == Qt::RightButton && from_ && !moved_;
    if (event.button() == Qt::MiddleButton || event.button() == Qt::RightButton)
        from_.reset();
    return click;
}

}  // namespace smartcar

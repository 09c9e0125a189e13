#include "wheel_steps.h"

namespace smartcar {

namespace {

// Qt's angle for one notch of a common wheel, in eighths of a degree.
constexpr double kNotch = 120;
// A touchpad that gives only pixels: this many make a notch.
constexpr double kPixelsANotch = 120;

}  // namespace

double WheelSteps(const QWheelEvent& event) {
    if (event.angleDelta().y() != 0)
        return event.angleDelta().y() / kNotch;
    return event.pixelDelta().y() / kPixelsANotch;
}

}  // namespace smartcar

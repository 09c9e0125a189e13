#pragma once

#include <QWheelEvent>

namespace smartcar {

// The notches a wheel event turns, fractions kept: a touchpad or a smooth wheel sends a
// notch in many small steps, each of which must zoom a little rather than not at all.
// Positive away from the user (zoom in).
double WheelSteps(const QWheelEvent& event);

}  // namespace smartcar

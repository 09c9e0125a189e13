#pragma once

#include <QComboBox>
#include <cstdint>

#include "controls/button.h"
#include "controls/control_writes.h"
#include "controls/editing.h"
#include "controls/memo.h"
#include "controls/timer.h"

namespace smartcar {

// The single step both players share. The step button disables itself, which is the only
// record that a step is pending, shifts the counter by one less than the step (the next
// tick adds one before it reads) and switches the timer on; the next tick that gets
// through completes it.
enum class StepDirection { Earlier, Later };

void BeginSingleStep(Button* button, const QComboBox* stepSize, StepDirection direction,
                     std::int32_t& counter, Timer* timer);

// At the end of a tick: a disabled step button means a step was pending; it is done now.
void CompletePendingStep(Button* button, Timer* timer);

}  // namespace smartcar

/*
 * Moves a player's field counter so that the timer's next tick lands one step size away, then
 * stops the timer once that tick is through.
 */
#include "single_step.h"

#include "records/integer_text.h"
#include "records/wrapping.h"

namespace smartcar {

void BeginSingleStep(Button* button, const QComboBox* stepSize, StepDirection direction,
                     std::int32_t& counter, Timer* timer) {
    SetEnabled(button, false);
    const std::int32_t k = ParseIntegerText(ReadText(stepSize));
    // From 10 with a step of 5, Later stores 14 and Earlier 4, so the tick reads 15 or 5.
    counter = direction == StepDirection::Earlier ? Wrapped(std::int64_t{counter} - k - 1)
                                                  : Wrapped(std::int64_t{counter} + k - 1);
    timer->SetEnabled(true);
}

void CompletePendingStep(Button* button, Timer* timer) {
    if (button->isEnabled())
        return;
    timer->SetEnabled(false);
    SetEnabled(button, true);
}

}  // namespace smartcar

/*
 * Holds the range in force beside a copy of what the program last set. The program's setters
 * update both, while drawing and the user's zoom touch only the range in force, which is what lets
 * RestoreProgramRange undo them.
 */
#include "axis.h"

#include <utility>

#include "records/error.h"

namespace smartcar {

void Axis::SetMinimum(double value) {
    // Equal ends are allowed. Order matters when moving a range: from 0 .. 10 to 20 .. 30 the
    // maximum must be set first.
    if (value > maximum_)
        throw Error("Axis Minimum Value must be <= Maximum");
    minimum_ = value;
    RememberProgramRange();
}

void Axis::SetMaximum(double value) {
    if (value < minimum_)
        throw Error("Axis Maximum Value must be >= Minimum");
    maximum_ = value;
    RememberProgramRange();
}

void Axis::SetAutomatic(bool automatic) {
    automatic_ = automatic;
    RememberProgramRange();
}

void Axis::ApplyAutomaticRange(bool anyPoints, double low, double high) {
    if (!automatic_)
        return;
    minimum_ = anyPoints ? low : 0;
    maximum_ = anyPoints ? high : 0;
}

void Axis::SetUserRange(double minimum, double maximum) {
    if (minimum > maximum)
        std::swap(minimum, maximum);
    automatic_ = false;
    minimum_ = minimum;
    maximum_ = maximum;
}

void Axis::RestoreProgramRange() {
    automatic_ = programAutomatic_;
    minimum_ = programMinimum_;
    maximum_ = programMaximum_;
}

void Axis::RememberProgramRange() {
    programMinimum_ = minimum_;
    programMaximum_ = maximum_;
    programAutomatic_ = automatic_;
}

}  // namespace smartcar

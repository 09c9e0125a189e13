#pragma once

#include <cstdint>
#include <optional>

#include "run_model.h"
#include "run_watch.h"

namespace smartcar {

// What a file that landed, or went away, did to the whole-run model.
struct LandingEffect {
    // It goes where the model has no room for it (between fields held, or past the room
    // kept): the run is to be surveyed again.
    bool surveyAgain = false;
    // A record that landed: its field, which follow mode may show.
    std::optional<std::int32_t> record;
};

// Takes what the watcher says landed into the model, as the survey would have filled it:
// a record's values and failure, a picture's state and why it was refused, a file gone.
// On the thread that fills the model.
LandingEffect ApplyLanding(RunModel& model, const Landing& landing);

}  // namespace smartcar

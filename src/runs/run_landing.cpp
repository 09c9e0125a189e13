/*
 * Applies one landed or vanished file to the model: a file that is gone clears its half of the
 * field; for another, AddFiles must first find or make the field's place, and only then is what
 * was read from it stored.
 */
#include "run_landing.h"

#include "record_values.h"

namespace smartcar {

LandingEffect ApplyLanding(RunModel& model, const Landing& l) {
    LandingEffect effect;
    if (l.gone) {
        model.SetGone(l.field, l.picture);
    } else if (!model.AddFiles(l.field, !l.picture, l.picture)) {
        effect.surveyAgain = true;
    } else if (l.picture) {
        model.SetPicture(l.field, !l.problem.empty());
        if (!l.problem.empty())
            model.AddPictureMessage(l.field, l.problem);
    } else {
        model.SetRecord(
            l.field, l.outcome,
            l.decoder != nullptr ? ConvertedValues(l.outcome, *l.decoder) : RecordValues{});
        if (!l.outcome.error.empty())
            model.AddRecordMessage(l.field, l.outcome.error);
        effect.record = l.field;
    }
    return effect;
}

}  // namespace smartcar

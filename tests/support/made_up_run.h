#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runs/run_model.h"

namespace smartcar::test {

// One record of a made-up run: its values (RecordValues: rows, centres and widths included)
// and what became of its decoding.
struct MadeUpRecord {
    RecordValues values;
    bool failing = false;     // a stage raised an error (its values stay as given)
    bool rowsInRange = true;  // else the row count was out of range
};

inline void SetMadeUpRecord(RunModel& model, std::int32_t field, const MadeUpRecord& record) {
    RecordOutcome outcome;
    outcome.rowsInRange = record.rowsInRange;
    if (record.failing) {
        outcome.error = "bad";
        outcome.failedStage = "DecodeCentres";
    }
    model.SetRecord(field, outcome, record.values);
}

// A whole-run model filled as the survey fills one, without files: the fields that have a
// record, those that have a picture (refused where `refused` says so), each record's values
// from `record`, and room for `spare` fields landing later. Shared by the tests of
// everything drawn or counted from a model.
inline std::shared_ptr<RunModel> MadeUpRun(const std::vector<std::int32_t>& records,
                                           const std::vector<std::int32_t>& pictures,
                                           const std::function<MadeUpRecord(std::int32_t)>& record,
                                           const std::function<bool(std::int32_t)>& refused = {},
                                           std::size_t spare = 0) {
    auto model = std::make_shared<RunModel>();
    model->Begin(records, pictures, spare);
    for (const std::int32_t f : records)
        SetMadeUpRecord(*model, f, record(f));
    for (const std::int32_t f : pictures)
        model->SetPicture(f, refused && refused(f));
    return model;
}

// A record with a speed and a sum, no rows; p, b and k are 1, 2 and 3 wherever there is
// a sum (a made-up sum need not be theirs).
inline MadeUpRecord SpeedAndSum(std::optional<std::int32_t> speed,
                                std::optional<std::int32_t> sum) {
    MadeUpRecord r;
    r.values.speed = speed;
    if (sum) {
        r.values.p = 1;
        r.values.b = 2;
        r.values.k = 3;
        r.values.sum = sum;
    }
    return r;
}

}  // namespace smartcar::test

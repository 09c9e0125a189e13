#pragma once

// A run as the survey leaves it whose speed walks up and down like a car's: one value a
// field, fields 1 .. n, every record decoded. The same points go to any plot compared.
#include <algorithm>
#include <memory>
#include <vector>

#include "runs/record_outcome.h"
#include "runs/run_model.h"

namespace smartcar::bench {

inline std::vector<int> SpeedWalk(int fields) {
    std::vector<int> speeds;
    speeds.reserve(static_cast<std::size_t>(fields));
    int speed = 60;
    unsigned state = 12345;
    for (int f = 1; f <= fields; ++f) {
        state = state * 1103515245u + 12345u;
        speed = std::clamp(speed + static_cast<int>((state >> 16) % 9) - 4, 0, 130);
        speeds.push_back(speed);
    }
    return speeds;
}

inline std::shared_ptr<RunModel> WalkModel(int fields) {
    std::vector<std::int32_t> records;
    for (int f = 1; f <= fields; ++f)
        records.push_back(f);
    auto model = std::make_shared<RunModel>();
    model->Begin(records, {});
    FieldRecord record;
    record.LastRowIndex = 9;
    for (int row = 0; row < 10; ++row) {
        record.RowCentres[static_cast<std::size_t>(row)] = 40 + row;
        record.RowWidths[static_cast<std::size_t>(row)] = 80 - row;
    }
    record.PText.assign(1, '1');
    record.BText.assign(1, '2');
    record.KText.assign(1, '3');
    const std::vector<int> speeds = SpeedWalk(fields);
    for (int f = 1; f <= fields; ++f) {
        RecordOutcome outcome;
        outcome.rowsInRange = true;
        outcome.speed = speeds[static_cast<std::size_t>(f - 1)];
        outcome.centres.emplace();
        outcome.widths.emplace();
        outcome.sum = 6 + f % 100;
        model->SetRecord(f, outcome, record);
    }
    return model;
}

}  // namespace smartcar::bench

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "record_outcome.h"
#include "records/field_record.h"

namespace smartcar {

// A record's values as its readouts show them and the export writes them: each one where
// its own text converts, whatever becomes of the record at a later stage (a line cut
// short still has its speed; a row count out of range still has p, b and k). One
// definition for the model, the plots, the statistics and the export; the record's
// failure is told apart, in its state and its stage.
struct RecordValues {
    std::optional<std::int32_t> speed;
    std::optional<std::int32_t> rowCount;  // N, the last row's index, as the record holds it
    std::optional<std::int32_t> p, b, k;
    std::optional<std::int32_t> sum;  // where p, b and k all convert
    int rows = 0;                     // the row slots there are: N + 1 when N is in 0 .. 49
    std::array<std::optional<std::int32_t>, kRowLimit> centres, widths;
    bool operator==(const RecordValues&) const = default;
};

// The values of the line DecodeRecordFile left in the decoder; none for a file not read.
RecordValues ConvertedValues(const RecordOutcome& outcome, const FieldDecoder& decoder);
// The same converted field by field from the line in the decoder's buffer, whatever its
// stages did: what ConvertedValues gives for a record that failed on the way.
RecordValues ValuesFromText(const FieldDecoder& decoder);

}  // namespace smartcar

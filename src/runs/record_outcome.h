#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/field_record.h"

namespace smartcar {

// What one record file gives, stage by stage, exactly as the playback step shows it;
// fields a failed stage did not reach stay unset.
struct RecordOutcome {
    std::string file;
    std::optional<std::string> line;
    std::optional<std::string> speedText, rowCountText;
    std::optional<bool> rowsInRange;
    std::optional<std::int32_t> speed;
    std::optional<std::string> centres;
    std::optional<std::string> pbk;
    std::optional<std::int32_t> sum;
    std::optional<std::string> widths;
    std::string failedStage;  // empty when every stage went through
    std::string error;
    // Whether something ended the line before the end of the file (a line still being
    // written has nothing yet), and the system's code when the file could not be read.
    bool lineEnded = false;
    int readCode = 0;
};

// Reads the record at a path of this machine and decodes it with the playback's stages,
// in their order; a failure is kept in the outcome with the name of the stage that raised
// it, so that a whole run can be gone through without stopping at its first bad record.
// The decoder's Record holds the decoded values afterwards.
RecordOutcome DecodeRecordFile(FieldDecoder& decoder, const std::string& path);

// The same stages on a line already in `out.line` (a replay's answer), filling the rest of
// `out` as DecodeRecordFile does.
void DecodeRecordLine(FieldDecoder& decoder, RecordOutcome& out);

}  // namespace smartcar

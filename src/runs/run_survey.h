#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace smartcar {

// Numbers first .. last, both included.
struct NumberRange {
    std::int32_t first;
    std::int32_t last;
    bool operator==(const NumberRange&) const = default;
};

struct FailedRecord {
    std::int32_t field;
    std::string stage;    // the decoding stage that raised it, as smartcar-records names it
    std::string message;  // the message the playback would report
    bool operator==(const FailedRecord&) const = default;
};

struct FailedPicture {
    std::int32_t field;
    std::string message;
    bool operator==(const FailedPicture&) const = default;
};

// Is the run whole? Which records and pictures a run folder (the folder drive d: stands
// for, holding data/ and image/) has, where the numbering has gaps, which fields have a
// record but no picture or the reverse, what fails, and the speed over the records that
// decode.
struct RunSurvey {
    std::string folder;
    bool hasData = false;                     // data/ is a folder
    bool hasImage = false;                    // image/ is a folder
    std::vector<std::int32_t> records;        // record numbers present, ascending
    std::vector<std::int32_t> pictures;       // picture numbers present, ascending
    std::vector<NumberRange> recordGaps;      // missing between the first and the last record
    std::vector<NumberRange> pictureGaps;     // missing between the first and the last picture
    std::vector<NumberRange> withoutPicture;  // a record, no picture
    std::vector<NumberRange> withoutRecord;   // a picture, no record
    std::vector<FailedRecord> failedRecords;
    std::vector<FailedPicture> failedPictures;       // by the header alone, not a full decode
    std::vector<std::string> strayFiles;             // "data/x.txt": names the logger never writes
    std::size_t rowsOutOfRange = 0;                  // shown by the playback, not decoded further
    std::vector<std::int32_t> rowsOutOfRangeFields;  // those records, ascending
    std::size_t speeds = 0;                          // records whose speed converts
    std::int32_t speedMin = 0;
    std::int32_t speedMax = 0;
    double speedMean = 0;
    bool cancelled = false;

    // Nothing missing and nothing failing (stray files do not count against it).
    bool WholeAndClean() const;
};

struct SurveyControl {
    std::atomic<bool> cancel{false};    // set from another thread to stop early
    std::atomic<std::size_t> done{0};   // files looked at so far
    std::atomic<std::size_t> total{0};  // files to look at, once listed
};

class RunModel;

// The part of a run a reader needs: the fields of `range` and the `before` fields held
// before it (the reach of what it computes there).
struct SurveyPart {
    NumberRange range;
    std::size_t before = 0;
};

// Surveys a run folder, using every core. Throws Error when the folder cannot be read.
// With a model, fills it field by field in the same pass (see RunModel). With a part, the
// whole folder is listed but only that part's records and pictures are read, so that the
// cost follows the part, not the run; the survey's findings then are the part's, and the
// model's other fields stay pending.
RunSurvey SurveyRun(const std::string& folder, SurveyControl* control = nullptr,
                    RunModel* model = nullptr, std::optional<SurveyPart> part = std::nullopt);

// Numbers as ranges of consecutive ones, for a list of numbers in ascending order.
std::vector<NumberRange> AsRanges(const std::vector<std::int32_t>& ascending);

}  // namespace smartcar

/*
 * Surveys a run folder in two steps: it lists the data and image folders to find gaps, unpaired
 * numbers and stray names, then reads the files themselves on several threads. Each worker
 * collects its findings in its own share, and the shares are merged and sorted once all the
 * threads have joined. A model, when given, is begun before the workers start, filled by them
 * field by field, and handed the failure messages last. A control, when given, carries progress
 * out and cancellation in.
 */
#include "run_survey.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "field_names.h"
#include "record_outcome.h"
#include "record_values.h"
#include "records/error.h"
#include "records/picture_header.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "run_model.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

struct Listing {
    std::vector<std::int32_t> numbers;
    std::vector<std::string> stray;
};

Listing ListFolder(const fs::path& folder, const char* shown, std::string_view extension) {
    Listing listing;
    std::error_code error;
    // A failed open or increment leaves the iterator at the end, so the loop stops either way, and
    // only the error code checked below tells a failure from a finished listing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (const auto number = FieldNumberOfName(name, extension)) {
            listing.numbers.push_back(*number);
        } else {
            listing.stray.push_back(std::string(shown) + "/" + name);
        }
    }
    if (error)
        throw Error("Cannot read the folder \"" + NameText(folder.string()) +
                    "\": " + error.message());
    // Directory order is unspecified, while the gap search, the set operations and the binary
    // searches further on all need ascending numbers.
    std::sort(listing.numbers.begin(), listing.numbers.end());
    return listing;
}

// The numbers missing between neighbours: 3, 4, 8 gives the one gap 5 to 7. Nothing before the
// first number or after the last counts. The difference is taken in 64 bits so that it cannot
// overflow.
std::vector<NumberRange> Gaps(const std::vector<std::int32_t>& ascending) {
    std::vector<NumberRange> gaps;
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        if (std::int64_t{ascending[i]} - ascending[i - 1] > 1)
            gaps.push_back({ascending[i - 1] + 1, ascending[i] - 1});
    }
    return gaps;
}

// Both lists must be ascending, as set_difference requires.
std::vector<std::int32_t> Without(const std::vector<std::int32_t>& these,
                                  const std::vector<std::int32_t>& those) {
    std::vector<std::int32_t> only;
    std::set_difference(these.begin(), these.end(), those.begin(), those.end(),
                        std::back_inserter(only));
    return only;
}

// What one worker found, in the order of its share of the files.
struct Share {
    std::vector<FailedRecord> failedRecords;
    std::vector<FailedPicture> failedPictures;
    std::vector<std::int32_t> rowsOutOfRange;
    // The least and greatest speeds mean something only when `speeds` is not 0.
    std::size_t speeds = 0;
    std::int64_t speedSum = 0;
    std::int32_t speedMin = 0;
    std::int32_t speedMax = 0;
};

}  // namespace

// Stray files and rows out of range do not spoil the result, but a run without records never
// passes.
bool RunSurvey::WholeAndClean() const {
    return !records.empty() && recordGaps.empty() && pictureGaps.empty() &&
           withoutPicture.empty() && withoutRecord.empty() && failedRecords.empty() &&
           failedPictures.empty() && !cancelled;
}

// Joins consecutive numbers: 1, 2, 3, 7 becomes 1 to 3 and 7 to 7. The input must be ascending.
std::vector<NumberRange> AsRanges(const std::vector<std::int32_t>& ascending) {
    std::vector<NumberRange> ranges;
    for (const std::int32_t n : ascending) {
        if (!ranges.empty() && std::int64_t{ranges.back().last} + 1 == n) {
            ranges.back().last = n;
        } else {
            ranges.push_back({n, n});
        }
    }
    return ranges;
}

// A part narrows only which files are read; the listing, gaps and unpaired numbers still cover the
// whole run. Throws when the folder is not one or cannot be listed.
RunSurvey SurveyRun(const std::string& folder, SurveyControl* control, RunModel* model,
                    std::optional<SurveyPart> part) {
    RunSurvey survey;
    survey.folder = folder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw Error("Not a folder: \"" + NameText(folder) + "\"");
    const fs::path root(folder);
    // An absent subfolder is no error here: its flag stays false and its list empty.
    survey.hasData = fs::is_directory(root / "data", error);
    survey.hasImage = fs::is_directory(root / "image", error);
    if (survey.hasData) {
        Listing data = ListFolder(root / "data", "data", ".txt");
        survey.records = std::move(data.numbers);
        survey.strayFiles = std::move(data.stray);
    }
    if (survey.hasImage) {
        Listing image = ListFolder(root / "image", "image", ".bmp");
        survey.pictures = std::move(image.numbers);
        survey.strayFiles.insert(survey.strayFiles.end(), image.stray.begin(), image.stray.end());
    }
    std::sort(survey.strayFiles.begin(), survey.strayFiles.end());
    survey.recordGaps = Gaps(survey.records);
    survey.pictureGaps = Gaps(survey.pictures);
    survey.withoutPicture = AsRanges(Without(survey.records, survey.pictures));
    survey.withoutRecord = AsRanges(Without(survey.pictures, survey.records));
    if (model != nullptr)
        model->Begin(survey.records, survey.pictures);
    // The records and pictures read: all of them, or a part's.
    std::vector<std::int32_t> records = survey.records, pictures = survey.pictures;
    if (part) {
        std::vector<std::int32_t> held;
        std::set_union(records.begin(), records.end(), pictures.begin(), pictures.end(),
                       std::back_inserter(held));
        const auto at = std::lower_bound(held.begin(), held.end(), part->range.first);
        // Steps back over fields that exist, not over numbers, and no further than the first. With
        // 10, 11, 12, 20 held, a range from 12 and `before` 2, reading starts at 10.
        const std::size_t back =
            std::min<std::size_t>(part->before, static_cast<std::size_t>(at - held.begin()));
        const std::int32_t first = at == held.begin() ? part->range.first : *(at - back);
        const auto within = [&](std::vector<std::int32_t>& numbers) {
            numbers.erase(std::upper_bound(numbers.begin(), numbers.end(), part->range.last),
                          numbers.end());
            numbers.erase(numbers.begin(), std::lower_bound(numbers.begin(), numbers.end(),
                                                            std::min(first, part->range.first)));
        };
        within(records);
        within(pictures);
    }

    // Every record decoded and every picture header read, the files shared out in
    // interleaved order so that both cores meet the same mix of small and large files.
    const std::size_t files = records.size() + pictures.size();
    if (control != nullptr)
        control->total = files;
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is kept.
    const unsigned workers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16);
    // One share per worker, allocated before any thread starts, lets the workers write their
    // findings without a lock.
    std::vector<Share> shares(workers);
    const auto work = [&](unsigned w) {
        Share& share = shares[w];
        FieldDecoder decoder;
        std::size_t sinceReport = 0;
        // Indices run through the records first and then the pictures. With 4 workers and 10
        // files, worker 1 takes 1, 5 and 9, so no file is read twice.
        for (std::size_t i = w; i < files; i += workers) {
            // A cancelled worker keeps what it has found, and that is still merged below.
            if (control != nullptr && control->cancel.load(std::memory_order_relaxed))
                return;
            if (i < records.size()) {
                const std::int32_t field = records[i];
                const std::string path =
                    (root / "data" / (FormatFieldNumber(field) + ".txt")).string();
                const RecordOutcome outcome = DecodeRecordFile(decoder, path);
                const RecordValues values = ConvertedValues(outcome, decoder);
                if (model != nullptr)
                    model->SetRecord(field, outcome, values);
                if (!outcome.error.empty())
                    share.failedRecords.push_back({field, outcome.failedStage, outcome.error});
                // An outcome that never got as far as judging its rows has no value here and is
                // not listed.
                if (outcome.rowsInRange && !*outcome.rowsInRange)
                    share.rowsOutOfRange.push_back(field);
                if (values.speed) {
                    const std::int32_t speed = *values.speed;
                    share.speedMin = share.speeds == 0 ? speed : std::min(share.speedMin, speed);
                    share.speedMax = share.speeds == 0 ? speed : std::max(share.speedMax, speed);
                    share.speedSum += speed;
                    ++share.speeds;
                }
            } else {
                const std::int32_t field = pictures[i - records.size()];
                const std::string path =
                    (root / "image" / (FormatFieldNumber(field) + ".bmp")).string();
                std::string problem = PictureHeaderProblem(path);
                if (model != nullptr)
                    model->SetPicture(field, !problem.empty());
                if (!problem.empty())
                    share.failedPictures.push_back({field, std::move(problem)});
            }
            // Progress is added in batches to keep the workers off the shared counter: 130 files
            // in a share are reported as 64, 64 and, after the loop, 2.
            if (control != nullptr && ++sinceReport == 64) {
                control->done += sinceReport;
                sinceReport = 0;
            }
        }
        if (control != nullptr)
            control->done += sinceReport;
    };
    {
        // Leaving this block joins the threads, so every share is complete before the merge reads
        // it. The calling thread does the work of worker 0.
        std::vector<std::jthread> threads;
        for (unsigned w = 1; w < workers; ++w)
            threads.emplace_back(work, w);
        work(0);
    }
    std::int64_t speedSum = 0;
    for (const Share& share : shares) {
        survey.failedRecords.insert(survey.failedRecords.end(), share.failedRecords.begin(),
                                    share.failedRecords.end());
        survey.failedPictures.insert(survey.failedPictures.end(), share.failedPictures.begin(),
                                     share.failedPictures.end());
        survey.rowsOutOfRangeFields.insert(survey.rowsOutOfRangeFields.end(),
                                           share.rowsOutOfRange.begin(),
                                           share.rowsOutOfRange.end());
        // A share without speeds still holds zeros, which would pull the minimum down to 0.
        if (share.speeds != 0) {
            survey.speedMin =
                survey.speeds == 0 ? share.speedMin : std::min(survey.speedMin, share.speedMin);
            survey.speedMax =
                survey.speeds == 0 ? share.speedMax : std::max(survey.speedMax, share.speedMax);
            survey.speeds += share.speeds;
            speedSum += share.speedSum;
        }
    }
    // Divides the total sum by the total count, since shares differ in size: sums of 30 over 2
    // speeds and 30 over 1 give 20, not the 22.5 of averaged means.
    if (survey.speeds != 0)
        survey.speedMean = static_cast<double>(speedSum) / static_cast<double>(survey.speeds);
    // Each share is ascending, but joined end to end they are not: two workers would give 0, 2, 4,
    // 1, 3.
    std::sort(survey.failedRecords.begin(), survey.failedRecords.end(),
              [](const FailedRecord& a, const FailedRecord& b) { return a.field < b.field; });
    std::sort(survey.failedPictures.begin(), survey.failedPictures.end(),
              [](const FailedPicture& a, const FailedPicture& b) { return a.field < b.field; });
    std::sort(survey.rowsOutOfRangeFields.begin(), survey.rowsOutOfRangeFields.end());
    survey.rowsOutOfRange = survey.rowsOutOfRangeFields.size();
    // Read after the join, so a cancel that comes after the last file still marks the survey as
    // cancelled.
    survey.cancelled = control != nullptr && control->cancel.load();
    if (model != nullptr) {
        std::unordered_map<std::int32_t, std::string> records, pictures;
        for (const FailedRecord& f : survey.failedRecords)
            records.emplace(f.field, f.message);
        for (const FailedPicture& f : survey.failedPictures)
            pictures.emplace(f.field, f.message);
        // Called once, with no worker left running, from the merged lists.
        model->SetMessages(std::move(records), std::move(pictures));
    }
    return survey;
}

}  // namespace smartcar

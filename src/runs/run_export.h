#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "record_outcome.h"
#include "run_survey.h"

namespace smartcar {

enum class ExportFormat { Csv, JsonLines };

// Writes one row per record file of a run, in field order: the field number, the file's
// name as the window shows it, then the decoded values (speed, row count, p, b, k, their
// sum, the row centres and widths; each one whose text converts), the decoding stage that
// failed and its message, and a status (ok, failed, rows_out_of_range). A record that
// fails is a row with its error, never left out. CSV as RFC 4180 with a header
// row, JSON Lines with the centres and widths as arrays; UTF-8, record bytes by the memo
// rule. Throws Error when the folder cannot be read or the output cannot be written.
// Bookmarks by field: their notes, as the window keeps them beside the run.
using BookmarkNotes = std::map<std::int32_t, std::string>;

// With a range, only the records numbered within it. With bookmarks, a last column
// "bookmark" holds the note of each bookmarked field ("bookmark" in JSON Lines, on those
// rows only).
void ExportRun(const std::string& folder, ExportFormat format, std::ostream& out,
               SurveyControl* control = nullptr, std::optional<NumberRange> range = {},
               const BookmarkNotes* bookmarks = nullptr);

// The CSV header row (nothing for JSON Lines), and one record's row, as ExportRun writes
// them: for a run followed as it is written, row by row.
void ExportHeader(std::ostream& out, ExportFormat format);
void ExportRow(std::ostream& out, ExportFormat format, std::int32_t field,
               const RecordOutcome& outcome, const FieldDecoder& decoder);
// The row of a record file that went away (deleted or moved) after it was shown: no values,
// status "gone".
void ExportGoneRow(std::ostream& out, ExportFormat format, std::int32_t field);

// The same into a file that gets its name only when complete, so a failed, cancelled or
// killed export leaves nothing under any name. An existing file is replaced only when
// `replace`; the outputs CheckExportOutput refuses are refused. Throws Error with the
// reason when it cannot.
void ExportRunToFile(const std::string& folder, ExportFormat format, const std::string& path,
                     bool replace, SurveyControl* control = nullptr,
                     std::optional<NumberRange> range = {},
                     const BookmarkNotes* bookmarks = nullptr);

}  // namespace smartcar

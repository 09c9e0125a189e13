/*
 * Writes a run's records as CSV or as one JSON object per line, one row per field. The record
 * files are listed, narrowed to the range and sorted, then each is decoded and written before the
 * next is read, so a bad record becomes a row with its status and does not stop the export. Rows
 * from a folder, from a single outcome and for a field that is gone share one writer and so one
 * layout. A cancel ends the folder export quietly, and the file export then leaves its output
 * uncommitted.
 */
#include "run_export.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "field_names.h"
#include "record_outcome.h"
#include "record_values.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

// The centre and width columns of every CSV row, whatever its row count. It also sizes the arrays
// below, so it must not be less than the rows a RecordValues can have.
constexpr int kRows = 50;

// RFC 4180: a field with a comma, a quote or a line break is quoted, quotes doubled.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Gives 8 + 2 * 50 + 3 = 111 columns, one more with bookmarks; WriteRow must keep the same order.
void CsvHeader(std::ostream& out, bool bookmarks) {
    out << "field,file,speed,row_count,p,b,k,sum";
    for (const char* kind : {"centre", "width"}) {
        for (int i = 0; i < kRows; ++i)
            out << ',' << kind << '_' << i;
    }
    out << ",failed_stage,error,status" << (bookmarks ? ",bookmark" : "") << "\r\n";
}

// A record's values: every field whose text converts, whatever stage failed before or
// after it, so the export holds what the window showed and what a later stage did not
// reach. The rows' places follow the row count, so they are known only when it is in range.
struct Values {
    // Decimal text, empty where the record has no such value.
    std::string speed, rowCount, p, b, k, sum;
    int rows = 0;  // the row slots that exist: the row count when it is in range
    std::array<std::string, kRows> centres, widths;
    const char* status = "ok";
};

std::string Text(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

Values ValuesOf(const RecordOutcome& o, const FieldDecoder& decoder) {
    Values v;
    // A row count out of range stops the decoding without an error, so it needs its own status.
    if (!o.error.empty())
        v.status = "failed";
    else if (o.rowsInRange && !*o.rowsInRange)
        v.status = "rows_out_of_range";
    // A row count of 60 is still written as 60, but leaves no row slots.
    const RecordValues values = ConvertedValues(o, decoder);
    v.speed = Text(values.speed);
    v.rowCount = Text(values.rowCount);
    v.p = Text(values.p);
    v.b = Text(values.b);
    v.k = Text(values.k);
    v.sum = Text(values.sum);
    v.rows = values.rows;
    for (std::size_t i = 0; i < static_cast<std::size_t>(values.rows); ++i) {
        v.centres[i] = Text(values.centres[i]);
        v.widths[i] = Text(values.widths[i]);
    }
    return v;
}

// Null bookmarks leave the column out altogether; a field without a note gets an empty CSV cell
// but no JSON key. A given status replaces the one derived from the outcome.
void WriteRow(std::ostream& out, ExportFormat format, std::int32_t field, const std::string& file,
              const RecordOutcome& o, const FieldDecoder& decoder, const BookmarkNotes* bookmarks,
              const char* status = nullptr) {
    const std::string* note = nullptr;
    if (bookmarks != nullptr) {
        if (const auto b = bookmarks->find(field); b != bookmarks->end())
            note = &b->second;
    }
    Values v = ValuesOf(o, decoder);
    if (status != nullptr)
        v.status = status;
    if (format == ExportFormat::Csv) {
        out << field << ',' << CsvField(file) << ',' << v.speed << ',' << v.rowCount << ',' << v.p
            << ',' << v.b << ',' << v.k << ',' << v.sum;
        // All slots are written, used or not, to keep the later columns in place: a row count of 2
        // fills 3 cells and leaves 47 empty for each kind.
        for (const auto* values : {&v.centres, &v.widths}) {
            for (const std::string& value : *values)
                out << ',' << value;
        }
        out << ',' << CsvField(o.failedStage) << ',' << CsvField(o.error) << ',' << v.status;
        if (bookmarks != nullptr)
            out << ',' << (note != nullptr ? CsvField(*note) : std::string());
        out << "\r\n";
        return;
    }
    out << "{\"field\":" << field << ",\"file\":" << JsonString(file);
    // The text is a plain decimal number or empty, so it can stand in JSON unquoted.
    const auto number = [&out](const char* key, const std::string& value) {
        out << ",\"" << key << "\":" << (value.empty() ? "null" : value);
    };
    number("speed", v.speed);
    number("row_count", v.rowCount);
    number("p", v.p);
    number("b", v.b);
    number("k", v.k);
    number("sum", v.sum);
    for (const char* kind : {"centres", "widths"}) {
        out << ",\"" << kind << "\":[";
        const auto& values = kind[0] == 'c' ? v.centres : v.widths;
        // Unlike the CSV, the array is only as long as the record's rows; one that does not
        // convert is null, so positions still match row numbers.
        for (int i = 0; i < v.rows; ++i) {
            const std::string& value = values[static_cast<std::size_t>(i)];
            out << (i == 0 ? "" : ",") << (value.empty() ? "null" : value);
        }
        out << ']';
    }
    if (!o.error.empty()) {
        out << ",\"failed_stage\":" << JsonString(o.failedStage)
            << ",\"error\":" << JsonString(o.error);
    }
    out << ",\"status\":\"" << v.status << '"';
    if (note != nullptr)
        out << ",\"bookmark\":" << JsonString(*note);
    out << "}\n";
}

// The output failed: say so now, not after the rest of the run (a closed pipe ends the
// export at once).
void CheckWritten(const std::ostream& out) {
    // A stream can fail without setting errno, hence the general I/O error as a fallback.
    if (!out)
        throw Error(std::string("write error: ") + std::strerror(errno != 0 ? errno : EIO));
}

}  // namespace

void ExportRun(const std::string& folder, ExportFormat format, std::ostream& out,
               SurveyControl* control, std::optional<NumberRange> range,
               const BookmarkNotes* bookmarks) {
    const fs::path data = fs::path(folder) / "data";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw Error("Not a folder: \"" + NameText(folder) + "\"");
    std::vector<std::int32_t> fields;
    // A run without a data folder is no error: it exports no rows, just the header in CSV.
    if (fs::is_directory(data, error)) {
        for (fs::directory_iterator entry(data, error), end; !error && entry != end;
             entry.increment(error)) {
            // Only exact logger names pass, so no number comes twice and the name rebuilt from it
            // below is the file found here.
            if (const auto n = FieldNumberOfName(entry->path().filename().string(), ".txt"))
                fields.push_back(*n);
        }
        // A listing that broke off halfway is refused, since its fields would look like the whole
        // run.
        if (error)
            throw Error("Cannot read the folder \"" + NameText(data.string()) +
                        "\": " + error.message());
    }
    if (range) {
        // Both ends of the range are kept. This comes before the total is set, so progress counts
        // just the fields to be written.
        std::erase_if(fields,
                      [&range](std::int32_t f) { return f < range->first || f > range->last; });
    }
    // A directory is listed in no particular order.
    std::sort(fields.begin(), fields.end());
    if (control != nullptr)
        control->total = fields.size();
    if (format == ExportFormat::Csv)
        CsvHeader(out, bookmarks != nullptr);
    CheckWritten(out);
    // Reused for each record, so a row must be written before the next file is decoded.
    FieldDecoder decoder;
    for (const std::int32_t field : fields) {
        // Rows already written stay in the stream, and the caller has to look at the flag to tell
        // a cancelled export from a full one.
        if (control != nullptr && control->cancel.load(std::memory_order_relaxed))
            return;
        const std::string name = FormatFieldNumber(field) + ".txt";
        const RecordOutcome outcome = DecodeRecordFile(decoder, (data / name).string());
        // Cleared so that an error left over from reading the record is not reported as the
        // write's.
        errno = 0;
        WriteRow(out, format, field, BuildRecordFileName(field), outcome, decoder, bookmarks);
        CheckWritten(out);
        if (control != nullptr)
            ++control->done;
    }
}

// JSON rows carry their own keys and need no header.
void ExportHeader(std::ostream& out, ExportFormat format) {
    if (format == ExportFormat::Csv)
        CsvHeader(out, false);
}

// The decoder must still hold the line this outcome came from. The stream's state is left for the
// caller to check.
void ExportRow(std::ostream& out, ExportFormat format, std::int32_t field,
               const RecordOutcome& outcome, const FieldDecoder& decoder) {
    WriteRow(out, format, field, BuildRecordFileName(field), outcome, decoder, nullptr);
}

void ExportGoneRow(std::ostream& out, ExportFormat format, std::int32_t field) {
    // An outcome without a line yields no values, so this decoder is never read; the status must
    // be given, as an empty outcome would count as ok.
    const FieldDecoder none;
    WriteRow(out, format, field, BuildRecordFileName(field), RecordOutcome{}, none, nullptr,
             "gone");
}

void ExportRunToFile(const std::string& folder, ExportFormat format, const std::string& path,
                     bool replace, SurveyControl* control, std::optional<NumberRange> range,
                     const BookmarkNotes* bookmarks) {
    CheckExportOutput(folder, path, replace);
    OutputFile file(path);
    ExportRun(folder, format, file.Stream(), control, range, bookmarks);
    // A cancelled export returns normally, so without this test a partial file would be committed.
    if (control != nullptr && control->cancel)
        return;  // the unnamed file goes with the object
    file.Commit(replace);
}

}  // namespace smartcar

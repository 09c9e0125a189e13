#include "run_export.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "field_names.h"
#include "record_outcome.h"
#include "records/error.h"
#include "records/integer_text.h"
#include "records/record_file.h"
#include "text_escapes.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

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

void CsvHeader(std::ostream& out) {
    out << "field,file,speed,row_count,p,b,k,sum";
    for (const char* kind : {"centre", "width"}) {
        for (int i = 0; i < kRows; ++i)
            out << ',' << kind << '_' << i;
    }
    out << ",failed_stage,error\r\n";
}

// The values the playback shows for a record decoded as far as `o` went.
struct Values {
    std::string speed, rowCount, p, b, k, sum;
    int centreRows = 0;  // rows whose centre was decoded
    int widthRows = 0;   // rows whose width was decoded
};

Values ValuesOf(const RecordOutcome& o, const FieldRecord& r) {
    Values v;
    if (o.rowsInRange)  // the row count converted, in range or not
        v.rowCount = std::to_string(r.LastRowIndex);
    if (o.speed)
        v.speed = std::to_string(*o.speed);
    if (o.sum) {
        v.p = std::to_string(ParseIntegerText(r.PText));
        v.b = std::to_string(ParseIntegerText(r.BText));
        v.k = std::to_string(ParseIntegerText(r.KText));
        v.sum = std::to_string(*o.sum);
    }
    if (o.centres)
        v.centreRows = r.LastRowIndex + 1;
    if (o.widths)
        v.widthRows = r.LastRowIndex + 1;
    return v;
}

void WriteRow(std::ostream& out, ExportFormat format, std::int32_t field, const std::string& file,
              const RecordOutcome& o, const FieldRecord& r) {
    const Values v = ValuesOf(o, r);
    if (format == ExportFormat::Csv) {
        out << field << ',' << CsvField(file) << ',' << v.speed << ',' << v.rowCount << ',' << v.p
            << ',' << v.b << ',' << v.k << ',' << v.sum;
        for (int i = 0; i < kRows; ++i) {
            out << ',';
            if (i < v.centreRows)
                out << r.RowCentres[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < kRows; ++i) {
            out << ',';
            if (i < v.widthRows)
                out << r.RowWidths[static_cast<std::size_t>(i)];
        }
        out << ',' << CsvField(o.failedStage) << ',' << CsvField(o.error) << "\r\n";
        return;
    }
    out << "{\"field\":" << field << ",\"file\":" << JsonString(file);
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
        const bool centres = kind[0] == 'c';
        const auto& values = centres ? r.RowCentres : r.RowWidths;
        const int rows = centres ? v.centreRows : v.widthRows;
        for (int i = 0; i < rows; ++i)
            out << (i == 0 ? "" : ",") << values[static_cast<std::size_t>(i)];
        out << ']';
    }
    if (!o.error.empty()) {
        out << ",\"failed_stage\":" << JsonString(o.failedStage)
            << ",\"error\":" << JsonString(o.error);
    }
    out << "}\n";
}

}  // namespace

void ExportRun(const std::string& folder, ExportFormat format, std::ostream& out,
               SurveyControl* control) {
    const fs::path data = fs::path(folder) / "data";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw Error("Not a folder: \"" + folder + "\"");
    std::vector<std::int32_t> fields;
    if (fs::is_directory(data, error)) {
        for (fs::directory_iterator entry(data, error), end; !error && entry != end;
             entry.increment(error)) {
            if (const auto n = FieldNumberOfName(entry->path().filename().string(), ".txt"))
                fields.push_back(*n);
        }
        if (error)
            throw Error("Cannot read the folder \"" + data.string() + "\": " + error.message());
    }
    std::sort(fields.begin(), fields.end());
    if (control != nullptr)
        control->total = fields.size();
    if (format == ExportFormat::Csv)
        CsvHeader(out);
    FieldDecoder decoder;
    for (const std::int32_t field : fields) {
        if (control != nullptr && control->cancel.load(std::memory_order_relaxed))
            return;
        const std::string name = FormatFieldNumber(field) + ".txt";
        const RecordOutcome outcome = DecodeRecordFile(decoder, (data / name).string());
        WriteRow(out, format, field, BuildRecordFileName(field), outcome, decoder.Record);
        if (control != nullptr)
            ++control->done;
    }
}

void ExportRunToFile(const std::string& folder, ExportFormat format, const std::string& path,
                     SurveyControl* control) {
    const std::string temporary = path + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Error("Cannot write \"" + path + "\": " + std::strerror(errno));
        out.exceptions(std::ios::goodbit);
        // The folder's errors end the export; the temporary file goes with them.
        struct Remove {
            const std::string& file;
            bool keep = false;
            ~Remove() {
                if (!keep)
                    std::remove(file.c_str());
            }
        } remove{temporary};
        ExportRun(folder, format, out, control);
        out.flush();
        if (control != nullptr && control->cancel)
            return;
        if (!out)
            throw Error("Cannot write \"" + path + "\": " + std::strerror(errno));
        out.close();
        if (!out || std::rename(temporary.c_str(), path.c_str()) != 0)
            throw Error("Cannot write \"" + path + "\": " + std::strerror(errno));
        remove.keep = true;
    }
}

}  // namespace smartcar

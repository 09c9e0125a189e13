// The export writers on a record made of fuzzed bytes: the CSV must read back, by RFC 4180,
// to the values the playback decodes from the same file; every JSON line must be valid
// UTF-8 JSON that says the same.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "records/field_record.h"
#include "records/integer_text.h"
#include "runs/record_outcome.h"
#include "runs/run_export.h"
#include "scratch_file.h"

namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::string>;

// A strict RFC 4180 reader: rows end in CRLF, quotes only around a whole field.
std::optional<std::vector<Row>> ReadCsv(const std::string& text) {
    std::vector<Row> rows;
    std::size_t i = 0;
    while (i < text.size()) {
        Row row;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size())
                        return std::nullopt;
                    if (text[i] == '"') {
                        // A doubled quote inside a quoted field stands for one quote, so "a""b"
                        // reads as a"b; a single one closes the field.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    // A bare field may hold neither a quote nor a lone LF, so a value written
                    // without the quotes it needs is caught here.
                    if (text[i] == '"' || text[i] == '\n')
                        return std::nullopt;
                    field += text[i++];
                }
            }
            row.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            // This also refuses text after a closing quote and a last row without its CRLF: at the
            // end of the text, compare sees an empty string, which differs.
            if (text.compare(i, 2, "\r\n") != 0)
                return std::nullopt;
            i += 2;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// One folder serves every input of the process: the statics are set up on the first call, and each
// input overwrites the same record in it.
const fs::path& RunFolder() {
    static const ScratchPath folder("export");
    static const bool made = fs::create_directories(folder.Path() / "data");
    (void)made;
    return folder.Path();
}

std::string Number(const std::optional<std::int32_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

// Brings a JSON value to the form of a CSV cell, so that both exports are held against one
// expected row: null becomes an empty cell. A missing key is undefined rather than null and fails
// the check.
std::string JsonNumber(const QJsonValue& value) {
    if (value.isNull())
        return {};
    FUZZ_CHECK(value.isDouble());
    // Goes through an integer, since to_string of the double 7 would give 7.000000.
    return std::to_string(static_cast<std::int64_t>(value.toDouble()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = RunFolder();
    const fs::path record = root / "data" / "0001.txt";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the decoder opens it; truncation drops the tail of a longer earlier input.
    std::ofstream(record, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    smartcar::FieldDecoder decoder;
    const smartcar::RecordOutcome o = smartcar::DecodeRecordFile(decoder, record.string());
    const smartcar::FieldRecord& r = decoder.Record;

    // Column by column: what the playback decoded where it got that far, and beyond that
    // every field whose text converts on its own.
    const auto converted = [&](std::size_t position, std::size_t width) {
        std::int32_t value = 0;
        return o.line && smartcar::TryParseIntegerText(decoder.CutField(position, width), value)
                   ? std::to_string(value)
                   : std::string();
    };
    // rowsInRange holds a value once the row count was decoded, in range or not, so its presence
    // alone decides which source the fourth cell takes.
    Row expected = {"1", "d:\\data\\0001.txt", o.speed ? Number(o.speed) : converted(0, 4),
                    o.rowsInRange ? std::to_string(r.LastRowIndex) : converted(4, 4)};
    // The positions follow from the layout of the line: 50 centres of 5 characters from 8 end at
    // 258, and three numbers of 8 characters from there end at 282, where the widths begin.
    for (std::size_t i = 0; i < 3; ++i)
        expected.push_back(converted(258 + 8 * i, 8));
    const bool pbk = !expected[4].empty() && !expected[5].empty() && !expected[6].empty();
    // Where the playback got as far as a sum, all three numbers must also convert on their own and
    // add up to it. stoll makes the addition 64 bits wide, so three values near the 32-bit limit
    // do not overflow.
    FUZZ_CHECK(!o.sum || (pbk && std::stoll(expected[4]) + std::stoll(expected[5]) +
                                         std::stoll(expected[6]) ==
                                     *o.sum));
    expected.push_back(pbk ? std::to_string(std::stoll(expected[4]) + std::stoll(expected[5]) +
                                            std::stoll(expected[6]))
                           : std::string());
    // LastRowIndex counts from 0: 14 means 15 filled cells and 35 empty ones in each block of 50.
    // A count out of range or not decoded leaves both blocks empty.
    const int rowSlots = o.rowsInRange && *o.rowsInRange ? r.LastRowIndex + 1 : 0;
    for (const bool centres : {true, false}) {
        const bool decoded = centres ? o.centres.has_value() : o.widths.has_value();
        const auto& values = centres ? r.RowCentres : r.RowWidths;
        for (int i = 0; i < 50; ++i) {
            const auto at = static_cast<std::size_t>(i);
            expected.push_back(i >= rowSlots ? std::string()
                               : decoded     ? std::to_string(values[at])
                                             : converted((centres ? 8 : 282) + 5 * at, 5));
        }
    }
    expected.push_back(o.failedStage);
    expected.push_back(o.error);
    const std::string status = !o.error.empty()                   ? "failed"
                               : o.rowsInRange && !*o.rowsInRange ? "rows_out_of_range"
                                                                  : "ok";
    expected.push_back(status);

    std::ostringstream csv;
    smartcar::ExportRun(root.string(), smartcar::ExportFormat::Csv, csv);
    FUZZ_CHECK(ValidUtf8(csv.str()));
    const auto rows = ReadCsv(csv.str());
    FUZZ_CHECK(rows && rows->size() == 2);
    FUZZ_CHECK((*rows)[0].size() == expected.size());
    FUZZ_CHECK((*rows)[1] == expected);

    std::ostringstream jsonl;
    smartcar::ExportRun(root.string(), smartcar::ExportFormat::JsonLines, jsonl);
    const std::string lines = jsonl.str();
    FUZZ_CHECK(ValidUtf8(lines));
    // The first line feed must also be the last character: one record gives one line, and that
    // line is ended.
    FUZZ_CHECK(!lines.empty() && lines.find('\n') == lines.size() - 1);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(lines), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    const QJsonObject row = document.object();
    FUZZ_CHECK(JsonNumber(row["field"]) == expected[0]);
    FUZZ_CHECK(row["file"].toString().toStdString() == expected[1]);
    // The keys stand in the order of the CSV columns, so key k belongs to expected[2 + k]: the sum
    // is at 7 and the centres start at 8.
    const char* keys[] = {"speed", "row_count", "p", "b", "k", "sum"};
    for (std::size_t k = 0; k < 6; ++k)
        FUZZ_CHECK(JsonNumber(row[keys[k]]) == expected[2 + k]);
    for (const bool centres : {true, false}) {
        const QJsonArray values = row[centres ? "centres" : "widths"].toArray();
        const std::size_t first = centres ? 8 : 58;
        // The array stops at the last row, where the CSV pads to 50 cells; the loop below reads
        // the cells past its end as empty.
        FUZZ_CHECK(values.size() == rowSlots);
        for (std::size_t i = 0; i < 50; ++i) {
            const std::string shown = i < static_cast<std::size_t>(values.size())
                                          ? JsonNumber(values[static_cast<qsizetype>(i)])
                                          : std::string();
            FUZZ_CHECK(shown == expected[first + i]);
        }
    }
    // toString gives an empty string for null, so an empty stage or error matches whether it is
    // written as null or as "".
    FUZZ_CHECK(row["failed_stage"].toString().toStdString() == o.failedStage);
    FUZZ_CHECK(row["error"].toString().toStdString() == o.error);
    FUZZ_CHECK(row["status"].toString().toStdString() == status);
    return 0;
}

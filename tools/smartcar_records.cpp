// smartcar-records: checks recorded runs without the window.
//   smartcar-records decode [--json] FILE...   what the playback step would show per file
//   smartcar-records check FIRST COUNT          decodes fields FIRST+1 .. FIRST+COUNT from the
//                                               fixed data folder and lists the failures
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "records/error.h"
#include "records/field_record.h"
#include "records/integer_text.h"
#include "records/readout_texts.h"
#include "records/record_file.h"

namespace smartcar {
namespace {

// What one record file gave, stage by stage; fields a failed stage did not reach stay unset.
struct Outcome {
    std::string file;
    std::optional<std::string> line;
    std::optional<std::string> speedText, rowCountText;
    std::optional<bool> rowsInRange;
    std::optional<std::int32_t> speed;
    std::optional<std::string> centres;
    std::optional<std::string> pbk;
    std::optional<std::int32_t> sum;
    std::optional<std::string> widths;
    std::string failedStage;
    std::string error;
};

Outcome Decode(FieldDecoder& decoder, const std::string& file, bool throughDrive) {
    Outcome out;
    out.file = file;
    FieldRecord& r = decoder.Record;
    // The same stages, in the same order, as the playback step; the stage name says where
    // a record went wrong so that the user can find the field in the line.
    std::string stage = "ReadRecordLine";
    try {
        out.line = throughDrive ? ReadRecordLine(file) : ReadFirstLine(file);
        decoder.LoadDecodeBuffer(*out.line);
        decoder.DecodeHeader();
        out.speedText = r.SpeedText;
        out.rowCountText = r.RowCountText;
        stage = "DecodeRowCount";
        out.rowsInRange = decoder.DecodeRowCount();
        if (!*out.rowsInRange)
            return out;
        stage = "DecodeCentres";
        decoder.DecodeCentres();
        out.speed = r.Speed;
        out.centres = CentresReadout(r);
        decoder.DecodePbkTexts();
        out.pbk = PbkReadout(r);
        stage = "SumPbk";
        out.sum = decoder.SumPbk();
        stage = "DecodeWidths";
        decoder.DecodeWidths();
        out.widths = WidthsReadoutRows(r);
    } catch (const Error& error) {
        out.failedStage = stage;
        out.error = error.what();
    }
    return out;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Record bytes are single-byte text of no fixed code page; each byte above
                // 127 is written as the Latin-1 character of the same number, so the JSON
                // stays valid UTF-8 and the bytes can be recovered exactly.
                if (c < 0x20 || c >= 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void PrintJson(const Outcome& o) {
    std::string json = "{\"file\":" + JsonString(o.file);
    auto text = [&](const char* key, const std::optional<std::string>& v) {
        if (v)
            json += std::string(",\"") + key + "\":" + JsonString(*v);
    };
    auto number = [&](const char* key, const std::optional<std::int32_t>& v) {
        if (v)
            json += std::string(",\"") + key + "\":" + std::to_string(*v);
    };
    text("line", o.line);
    text("speedText", o.speedText);
    text("rowCountText", o.rowCountText);
    if (o.rowsInRange)
        json += std::string(",\"rowsInRange\":") + (*o.rowsInRange ? "true" : "false");
    number("speed", o.speed);
    text("centres", o.centres);
    text("pbk", o.pbk);
    number("sum", o.sum);
    text("widths", o.widths);
    if (!o.error.empty()) {
        json += ",\"error\":{\"stage\":" + JsonString(o.failedStage) +
                ",\"message\":" + JsonString(o.error) + "}";
    }
    std::cout << json << "}\n";
}

void PrintText(const Outcome& o) {
    std::cout << o.file << "\n";
    auto line = [](const char* label, const std::string& value) {
        std::cout << "  " << label << ": " << value << "\n";
    };
    auto oneLine = [](std::string s) {
        for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;)
            s.replace(at, 2, " | ");
        return s;
    };
    if (o.line)
        line("line", *o.line);
    if (o.speedText)
        line("speed", "'" + *o.speedText + "'");
    if (o.rowCountText)
        line("rows", "'" + *o.rowCountText + "'");
    if (o.rowsInRange && !*o.rowsInRange)
        line("rows", "out of range, nothing more is decoded");
    if (o.centres)
        line("centres", *o.centres);
    if (o.pbk)
        line("p/b/k", oneLine(*o.pbk));
    if (o.sum)
        line("sum", std::to_string(*o.sum));
    if (o.widths)
        line("widths", *o.widths);
    if (!o.error.empty())
        line("error", o.error + " (in " + o.failedStage + ")");
}

int Usage() {
    std::cerr << "usage: smartcar-records decode [--json] FILE...\n"
                 "       smartcar-records check FIRST COUNT\n";
    return 2;
}

int DecodeCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty())
        return Usage();
    FieldDecoder decoder;
    bool allDecoded = true;
    for (const auto& file : files) {
        const Outcome o = Decode(decoder, file, false);
        allDecoded = allDecoded && o.error.empty();
        json ? PrintJson(o) : PrintText(o);
    }
    return allDecoded ? 0 : 1;
}

int CheckCommand(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage();
    std::int32_t first = 0;
    std::int32_t count = 0;
    try {
        first = ParseIntegerText(args[0]);
        count = ParseIntegerText(args[1]);
    } catch (const Error& error) {
        std::cerr << "smartcar-records: " << error.what() << "\n";
        return 2;
    }
    if (count < 0)
        return Usage();
    FieldDecoder decoder;
    long failed = 0;
    long outOfRange = 0;
    for (std::int64_t n = std::int64_t{first} + 1; n <= std::int64_t{first} + count; ++n) {
        const std::string name = BuildRecordFileName(static_cast<std::int32_t>(n));
        const Outcome o = Decode(decoder, name, true);
        if (!o.error.empty()) {
            ++failed;
            std::cout << name << ": " << o.error << "\n";
        } else if (o.rowsInRange && !*o.rowsInRange) {
            ++outOfRange;
        }
    }
    std::cout << count << " fields checked: " << (count - failed) << " decoded (" << outOfRange
              << " with the row count out of range), " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace smartcar

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return smartcar::Usage();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "decode")
        return smartcar::DecodeCommand(rest);
    if (args[0] == "check")
        return smartcar::CheckCommand(rest);
    return smartcar::Usage();
}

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

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there
// are not one (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// A JSON string of UTF-8 text: well-formed sequences as they stand, every byte that is
// not part of one as the Latin-1 character of the same number, so the output is always
// valid UTF-8 JSON and a file name in UTF-8 comes back as written.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceAt(text, at);
            if (length != 0) {
                out.append(text, at, length);
                at += length;
                continue;
            }
        }
        ++at;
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

// Text for a terminal: control characters (C0, DEL and C1) and bytes that are not UTF-8
// written as \xNN, so a damaged record or name can never send an escape sequence.
std::string TerminalSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned value) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", value);
        out += escaped;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                escape(c);
            } else {
                out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) {
            escape(c);
            ++at;
        } else if (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9f) {
            escape(static_cast<unsigned char>(text[at + 1]));  // U+0080 .. U+009F
            at += 2;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// A record's bytes as the memos show them (each byte the character of the same number).
std::optional<std::string> Shown(const std::optional<std::string>& bytes) {
    if (!bytes)
        return bytes;
    return RecordBytesAsUtf8(*bytes);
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
    text("line", Shown(o.line));
    text("speedText", Shown(o.speedText));
    text("rowCountText", Shown(o.rowCountText));
    if (o.rowsInRange)
        json += std::string(",\"rowsInRange\":") + (*o.rowsInRange ? "true" : "false");
    number("speed", o.speed);
    text("centres", o.centres);
    text("pbk", Shown(o.pbk));
    number("sum", o.sum);
    text("widths", o.widths);
    if (!o.error.empty()) {
        json += ",\"error\":{\"stage\":" + JsonString(o.failedStage) +
                ",\"message\":" + JsonString(o.error) + "}";
    }
    std::cout << json << "}\n";
}

void PrintText(const Outcome& o) {
    std::cout << TerminalSafe(o.file) << "\n";
    auto line = [](const char* label, const std::string& value) {
        std::cout << "  " << label << ": " << TerminalSafe(value) << "\n";
    };
    auto oneLine = [](std::string s) {
        for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;)
            s.replace(at, 2, " | ");
        return s;
    };
    if (o.line)
        line("line", *Shown(o.line));
    if (o.speedText)
        line("speed", "'" + *Shown(o.speedText) + "'");
    if (o.rowCountText)
        line("rows", "'" + *Shown(o.rowCountText) + "'");
    if (o.rowsInRange && !*o.rowsInRange)
        line("rows", "out of range, nothing more is decoded");
    if (o.centres)
        line("centres", *o.centres);
    if (o.pbk)
        line("p/b/k", oneLine(*Shown(o.pbk)));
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
            std::cout << name << ": " << TerminalSafe(o.error) << "\n";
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

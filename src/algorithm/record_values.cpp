// The record helpers of smartcar-algorithm.h: the logger's layout, read by the playback's
// own decoding stages and written as the logger writes it.
#include <cstdio>
#include <string>

#include "records/error.h"
#include "records/field_record.h"
#include "records/integer_text.h"
#include "smartcar-algorithm.h"

namespace {

// One reason a thread, so a failure on one thread never replaces what another is about to read.
thread_local std::string t_problem;

// Keeps the reason and returns -1, so that a failing path can store and return in one statement.
int Failed(std::string why) {
    try {
        t_problem = std::move(why);
    } catch (...) {
        t_problem.clear();
    }
    return -1;
}

// Needs last_row within 0 .. 49, which smartcar_format_record checks first. The whole text is
// built before line is touched, so a refused record leaves the caller's buffer as it was.
int FormatRecord(const smartcar_record& record, char* line, size_t size) {
    std::string text;
    char field[16];
    // A value wider than its columns would move every value after it: the line would read
    // back as another record, so it is refused.
    const char* tooWide = nullptr;
    int wideValue = 0;
    const auto add = [&](const char* format, int value, const char* name) {
        // The column width is the single digit after the percent sign: "%5d" gives 5. A format
        // with a two-digit width would be misread here.
        const int width = format[1] - '0';
        // snprintf returns the length the value needs: 12345 fills five columns and passes, while
        // -12345 needs six and is refused. Only the first such value is kept for the message.
        if (std::snprintf(field, sizeof field, format, value) > width && tooWide == nullptr) {
            tooWide = name;
            wideValue = value;
        }
        text += field;
    };
    add("%4d", record.speed, "speed");
    add("%4d", record.last_row, "N");
    // All 50 centre columns are written whatever last_row is, with 0 after it, so p starts at
    // offset 4 + 4 + 50 * 5 = 258 in every line.
    for (int i = 0; i < SMARTCAR_ROWS; ++i)
        add("%5d", i <= record.last_row ? record.centres[i] : 0, "a centre");
    add("%8d", record.p, "p");
    add("%8d", record.b, "b");
    add("%8d", record.k, "k");
    // Widths stop at last_row, so the line's length varies: 287 characters for N = 0 and 532 for N
    // = 49, plus the NUL.
    for (int i = 0; i <= record.last_row; ++i)
        add("%5d", record.widths[i], "a width");
    if (tooWide != nullptr)
        return Failed(std::string(tooWide) + " (" + std::to_string(wideValue) +
                      ") is wider than its columns in the logger's layout");
    if (text.size() + 1 > size)
        return Failed("the line takes " + std::to_string(text.size() + 1) + " bytes, " +
                      std::to_string(size) + " given");
    text.copy(line, text.size());
    line[text.size()] = '\0';
    return static_cast<int>(text.size());
}

}  // namespace

extern "C" const char* smartcar_record_problem(void) {
    return t_problem.c_str();
}

// Nothing crosses the C boundary: every failure is -1 with its reason.
extern "C" int smartcar_parse_record(const char* line, smartcar_record* record) {
    if (!line || !record)
        return Failed("a NULL line or record");
    // Names the step under way; it is declared outside the try so that the handlers can put it
    // before the reason.
    const char* stage = "DecodeHeader";
    try {
        smartcar::FieldDecoder decoder;
        decoder.LoadDecodeBuffer(line);
        decoder.DecodeHeader();
        stage = "DecodeRowCount";
        // Must come before the copy loop below: N bounds the indexes into the 50-element arrays.
        if (!decoder.DecodeRowCount())
            return Failed("N (" + std::to_string(decoder.Record.LastRowIndex) +
                          ") is out of range 0 .. 49");
        stage = "DecodeCentres";
        decoder.DecodeCentres();
        stage = "DecodePbkTexts";
        decoder.DecodePbkTexts();
        stage = "DecodeWidths";
        decoder.DecodeWidths();
        const smartcar::FieldRecord& r = decoder.Record;
        *record = smartcar_record{};
        record->speed = r.Speed;
        record->last_row = r.LastRowIndex;
        for (int i = 0; i <= r.LastRowIndex; ++i) {
            record->centres[i] = r.RowCentres[static_cast<std::size_t>(i)];
            record->widths[i] = r.RowWidths[static_cast<std::size_t>(i)];
        }
        // The decoder holds p, b and k as text, and they become numbers only here. One that does
        // not convert throws after the record has been partly filled, so its values count only
        // when 0 is returned.
        record->p = smartcar::ParseRecordField(r.PText);
        record->b = smartcar::ParseRecordField(r.BText);
        record->k = smartcar::ParseRecordField(r.KText);
        t_problem.clear();
        return 0;
    } catch (const std::exception& error) {
        return Failed(std::string(stage) + ": " + error.what());
    } catch (...) {
        return Failed(std::string(stage) + ": an unknown failure");
    }
}

extern "C" int smartcar_format_record(const smartcar_record* record, char* line, size_t size) {
    if (!record || !line)
        return Failed("a NULL record or line");
    // Checked before formatting because last_row bounds the reads of centres and widths.
    if (record->last_row < 0 || record->last_row >= SMARTCAR_ROWS)
        return Failed("N (" + std::to_string(record->last_row) + ") is out of range 0 .. 49");
    try {
        const int length = FormatRecord(*record, line, size);
        // On failure the reason FormatRecord has just stored must stay, so only success clears it.
        if (length >= 0)
            t_problem.clear();
        return length;
    } catch (...) {
        return Failed("out of memory");
    }
}

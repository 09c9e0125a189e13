// The record helpers of smartcar-algorithm.h: the logger's layout, read by the playback's
// own decoding stages and written as the logger writes it.
#include <cstdio>
#include <string>

#include "records/error.h"
#include "records/field_record.h"
#include "records/integer_text.h"
#include "smartcar-algorithm.h"

extern "C" int smartcar_parse_record(const char* line, smartcar_record* record) {
    if (!line || !record)
        return -1;
    try {
        smartcar::FieldDecoder decoder;
        decoder.LoadDecodeBuffer(line);
        decoder.DecodeHeader();
        if (!decoder.DecodeRowCount())
            return -1;
        decoder.DecodeCentres();
        decoder.DecodePbkTexts();
        decoder.DecodeWidths();
        const smartcar::FieldRecord& r = decoder.Record;
        *record = smartcar_record{};
        record->speed = r.Speed;
        record->last_row = r.LastRowIndex;
        for (int i = 0; i <= r.LastRowIndex; ++i) {
            record->centres[i] = r.RowCentres[static_cast<std::size_t>(i)];
            record->widths[i] = r.RowWidths[static_cast<std::size_t>(i)];
        }
        record->p = smartcar::ParseRecordField(r.PText);
        record->b = smartcar::ParseRecordField(r.BText);
        record->k = smartcar::ParseRecordField(r.KText);
        return 0;
    } catch (const smartcar::Error&) {
        return -1;
    }
}

extern "C" int smartcar_format_record(const smartcar_record* record, char* line, size_t size) {
    if (!record || !line || record->last_row < 0 || record->last_row >= SMARTCAR_ROWS)
        return -1;
    std::string text;
    char field[16];
    const auto add = [&](const char* format, int value) {
        std::snprintf(field, sizeof field, format, value);
        text += field;
    };
    add("%4d", record->speed);
    add("%4d", record->last_row);
    for (int i = 0; i < SMARTCAR_ROWS; ++i)
        add("%5d", i <= record->last_row ? record->centres[i] : 0);
    for (const int value : {record->p, record->b, record->k})
        add("%8d", value);
    for (int i = 0; i <= record->last_row; ++i)
        add("%5d", record->widths[i]);
    if (text.size() + 1 > size)
        return -1;
    text.copy(line, text.size());
    line[text.size()] = '\0';
    return static_cast<int>(text.size());
}

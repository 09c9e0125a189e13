#include "record_values.h"

#include "records/integer_text.h"

namespace smartcar {

namespace {

std::optional<std::int32_t> Converted(const FieldDecoder& decoder, std::size_t position,
                                      std::size_t width) {
    std::int32_t value = 0;
    if (!TryParseIntegerText(decoder.CutField(position, width), value))
        return std::nullopt;
    return value;
}

}  // namespace

RecordValues ConvertedValues(const RecordOutcome& outcome, const FieldDecoder& decoder) {
    if (!outcome.line)
        return {};  // the file could not be read
    if (!outcome.widths)
        return ValuesFromText(decoder);
    // Every stage went through: the decoder has converted each field already, from the
    // same texts, so the survey does not convert them all a second time.
    const FieldRecord& r = decoder.Record;
    RecordValues v;
    v.speed = r.Speed;
    v.rowCount = r.LastRowIndex;
    v.rows = r.LastRowIndex + 1;
    v.p = ParseRecordField(r.PText);
    v.b = ParseRecordField(r.BText);
    v.k = ParseRecordField(r.KText);
    v.sum = outcome.sum;
    for (std::size_t i = 0; i < static_cast<std::size_t>(v.rows); ++i) {
        v.centres[i] = r.RowCentres[i];
        v.widths[i] = r.RowWidths[i];
    }
    return v;
}

RecordValues ValuesFromText(const FieldDecoder& decoder) {
    RecordValues v;
    v.speed = Converted(decoder, 0, 4);
    v.rowCount = Converted(decoder, 4, 4);
    v.p = Converted(decoder, kPbkPosition, kPbkFieldWidth);
    v.b = Converted(decoder, kPbkPosition + kPbkFieldWidth, kPbkFieldWidth);
    v.k = Converted(decoder, kPbkPosition + 2 * kPbkFieldWidth, kPbkFieldWidth);
    // Eight characters each keep the sum inside 32 bits, as the playback's own sum.
    if (v.p && v.b && v.k)
        v.sum = static_cast<std::int32_t>(std::int64_t{*v.p} + *v.b + *v.k);
    if (v.rowCount && *v.rowCount >= 0 && *v.rowCount < kRowLimit)
        v.rows = *v.rowCount + 1;
    for (int i = 0; i < v.rows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        v.centres[at] = Converted(decoder, kCentresPosition + kRowFieldWidth * at, kRowFieldWidth);
        v.widths[at] = Converted(decoder, kWidthsPosition + kRowFieldWidth * at, kRowFieldWidth);
    }
    return v;
}

}  // namespace smartcar

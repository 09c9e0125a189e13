#include "field_record.h"

#include <algorithm>
#include <cstring>

#include "integer_text.h"

namespace smartcar {

namespace {

// No field lies past position 531, so a longer line keeps every field when it is cut to
// what the buffer holds (599 characters and the NUL).
constexpr std::size_t kLoadableLength = kDecodeBufferSize - 1;

std::size_t RowCount(const FieldRecord& record) {
    return static_cast<std::size_t>(record.LastRowIndex) + 1;
}

}  // namespace

void FieldDecoder::LoadDecodeBuffer(const std::string& line) {
    Buffer.fill('!');
    for (auto* texts : {&Record.CentreTexts, &Record.WidthTexts}) {
        for (std::string& text : *texts)
            text.assign(1, '!');
    }
    const std::size_t length = std::min(line.size(), kLoadableLength);
    std::memcpy(Buffer.data(), line.data(), length);
    Buffer[length] = '\0';
    Record.RawLine = line;
}

std::string FieldDecoder::CutField(std::size_t position, std::size_t width) const {
    std::string text;
    CutFieldInto(text, position, width);
    return text;
}

void FieldDecoder::CutFieldInto(std::string& text, std::size_t position, std::size_t width) const {
    if (position >= Buffer.size()) {
        text.clear();
        return;
    }
    // Fields are a few characters: a plain loop beats a library search for the NUL.
    const std::size_t room = std::min(width, Buffer.size() - position);
    const char* first = Buffer.data() + position;
    std::size_t length = 0;
    while (length < room && first[length] != '\0')
        ++length;
    text.assign(first, length);
}

void FieldDecoder::DecodeHeader() {
    CutFieldInto(Record.SpeedText, 0, 4);
    CutFieldInto(Record.RowCountText, 4, 4);
}

bool FieldDecoder::DecodeRowCount() {
    Record.LastRowIndex = ParseRecordField(Record.RowCountText);
    return Record.LastRowIndex >= 0 && Record.LastRowIndex < kRowLimit;
}

void FieldDecoder::DecodeCentres() {
    Record.Speed = ParseRecordField(Record.SpeedText);
    const std::size_t rows = RowCount(Record);
    for (std::size_t i = 0; i < rows; ++i) {
        CutFieldInto(Record.CentreTexts[i], kCentresPosition + kRowFieldWidth * i, kRowFieldWidth);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        Record.RowCentres[i] = ParseRecordField(Record.CentreTexts[i]);
    }
}

void FieldDecoder::DecodePbkTexts() {
    CutFieldInto(Record.PText, kPbkPosition, kPbkFieldWidth);
    CutFieldInto(Record.BText, kPbkPosition + kPbkFieldWidth, kPbkFieldWidth);
    CutFieldInto(Record.KText, kPbkPosition + 2 * kPbkFieldWidth, kPbkFieldWidth);
}

std::int32_t FieldDecoder::SumPbk() {
    const std::int64_t p = ParseRecordField(Record.PText);
    const std::int64_t b = ParseRecordField(Record.BText);
    const std::int64_t k = ParseRecordField(Record.KText);
    // Eight-character fields keep the sum inside 32 bits; the wide sum only keeps the
    // arithmetic defined should someone widen the fields.
    return static_cast<std::int32_t>(p + b + k);
}

void FieldDecoder::DecodeWidths() {
    const std::size_t rows = RowCount(Record);
    for (std::size_t i = 0; i < rows; ++i) {
        CutFieldInto(Record.WidthTexts[i], kWidthsPosition + kRowFieldWidth * i, kRowFieldWidth);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        Record.RowWidths[i] = ParseRecordField(Record.WidthTexts[i]);
    }
}

}  // namespace smartcar

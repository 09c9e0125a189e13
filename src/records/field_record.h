#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace smartcar {

constexpr std::size_t kDecodeBufferSize = 600;
constexpr std::size_t kRowSlots = 60;
constexpr std::int32_t kRowLimit = 50;  // rows are used only for 0 <= N < 50
constexpr std::size_t kCentresPosition = 8;
constexpr std::size_t kPbkPosition = 258;
constexpr std::size_t kWidthsPosition = 282;
constexpr std::size_t kRowFieldWidth = 5;
constexpr std::size_t kPbkFieldWidth = 8;

// The line being decoded: "!" everywhere, the line from position 0, a NUL just past it.
using DecodeBuffer = std::array<char, kDecodeBufferSize>;

struct FieldRecord {
    std::string RawLine;
    std::string SpeedText;
    std::string RowCountText;
    std::int32_t LastRowIndex = 0;
    std::int32_t Speed = 0;
    std::array<std::string, kRowSlots> CentreTexts{};
    std::array<std::int32_t, kRowSlots> RowCentres{};
    std::string PText;
    std::string BText;
    std::string KText;
    std::array<std::string, kRowSlots> WidthTexts{};
    std::array<std::int32_t, kRowSlots> RowWidths{};
};

// The decoder is a row of stages, run one after another by the playback step so that each
// stage's result can be shown before the next one may fail. Every stage works in place on
// the one record and buffer; a stage that throws leaves what it had already set.
class FieldDecoder {
  public:
    FieldDecoder() { Buffer.fill('!'); }

    void LoadDecodeBuffer(const std::string& line);
    void DecodeHeader();
    bool DecodeRowCount();  // true when 0 <= LastRowIndex < 50; throws when it does not convert
    void DecodeCentres();
    void DecodePbkTexts();
    std::int32_t SumPbk();
    void DecodeWidths();

    // The field's text: the window's characters up to its first NUL.
    std::string CutField(std::size_t position, std::size_t width) const;
    // The same, written into an existing text so that decoding in place allocates nothing.
    void CutFieldInto(std::string& text, std::size_t position, std::size_t width) const;

    FieldRecord Record;
    DecodeBuffer Buffer{};
};

}  // namespace smartcar

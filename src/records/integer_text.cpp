/*
 * Converts text to signed 32-bit integers by one grammar: leading spaces, an optional sign, then
 * decimal digits, or hexadecimal ones after $, x or 0x. TryParseIntegerText chooses the digit
 * parser and answers false on failure, which ParseIntegerText and ParseRecordField turn into an
 * Error. ParseRecordField first tries a short decimal pass that gives the same value as the full
 * conversion wherever it succeeds.
 */
#include "integer_text.h"

#include <string>

#include "error.h"

namespace smartcar {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes value only on success. The whole 32-bit pattern is accepted, so "$FFFFFFFF" gives -1, and
// leading zeros do not count towards the eight digits.
bool ParseHex(std::string_view digits, bool negative, std::int32_t& value) {
    if (digits.empty())
        return false;
    std::uint32_t gathered = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        // More than eight significant digits cannot fit; the check comes before the shift
        // so that the 32-bit value never wraps silently.
        if (gathered > 0x0FFFFFFFu)
            return false;
        gathered = (gathered << 4) | static_cast<std::uint32_t>(digit);
    }
    // The 32 bits are a two's-complement number; negation wraps like the hardware does.
    const std::uint32_t bits = negative ? 0u - gathered : gathered;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& value) {
    if (digits.empty())
        return false;
    std::uint32_t gathered = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        // 214748364 is 2147483647 / 10 rounded down, so the next step gives at most 2147483649,
        // which fits in 32 unsigned bits; the exact limit is tested after the loop.
        if (gathered > 214748364u)
            return false;
        gathered = gathered * 10u + static_cast<std::uint32_t>(c - '0');
    }
    // The negative side reaches one further: "-2147483648" converts, "2147483648" is refused.
    const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
    if (gathered > limit)
        return false;
    value =
        negative ? static_cast<std::int32_t>(0u - gathered) : static_cast<std::int32_t>(gathered);
    return true;
}

}  // namespace

bool TryParseIntegerText(std::string_view text, std::int32_t& value) {
    // The text ends at its first NUL, so whatever a fixed-size field holds after it is ignored.
    const auto nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);

    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        return ParseHex(rest.substr(1), negative, value);
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        return ParseHex(rest.substr(2), negative, value);
    }
    // Spaces are skipped only in front: "12 " fails here on its last character, as does a sign
    // with nothing after it.
    return ParseDecimal(rest, negative, value);
}

std::int32_t ParseIntegerText(std::string_view text) {
    std::int32_t value = 0;
    if (!TryParseIntegerText(text, value)) {
        throw Error("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

std::int32_t ParseRecordField(std::string_view field) {
    // Nearly every field is spaces, a sign and at most nine digits, which cannot overflow:
    // converted here in one pass. Anything else takes the full conversion.
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ')
        ++at;
    const bool negative = at < field.size() && field[at] == '-';
    if (at < field.size() && (field[at] == '-' || field[at] == '+'))
        ++at;
    // Counts everything that is left, digits or not. Nine digits reach at most 999999999, so the
    // loop below cannot overflow.
    const std::size_t digits = field.size() - at;
    if (digits >= 1 && digits <= 9) {
        std::int32_t magnitude = 0;
        for (; at < field.size(); ++at) {
            const char c = field[at];
            if (c < '0' || c > '9')
                break;
            magnitude = magnitude * 10 + (c - '0');
        }
        // Stopping short of the end means another character was met; the full conversion then
        // starts again from the whole field.
        if (at == field.size())
            return negative ? -magnitude : magnitude;
    }
    std::int32_t value = 0;
    if (!TryParseIntegerText(field, value)) {
        throw Error("'" + RecordBytesAsUtf8(field) + "' is not a valid integer value");
    }
    return value;
}

std::string RecordBytesAsUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // Codes 128 to 255 take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

}  // namespace smartcar

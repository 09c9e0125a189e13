#include "text_escapes.h"

#include <cstdio>

namespace smartcar {

namespace {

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

// Control characters (C0, DEL and C1) and bytes that are not UTF-8 written as \xNN, so a
// damaged record or name can never send an escape sequence; line feeds kept or not.
std::string EscapedText(const std::string& text, bool keepLineFeeds) {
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
            if ((c < 0x20 && (c != '\n' || !keepLineFeeds)) || c == 0x7f) {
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

}  // namespace

bool IsUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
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
    return EscapedText(text, true);
}

std::string NameText(const std::string& name) {
    return EscapedText(name, false);
}

}  // namespace smartcar

/*
 * Escapes outside text for the report's HTML one byte at a time; the bytes of a multi-byte UTF-8
 * character all take the default case and pass unchanged.
 */
#include "html_text.h"

namespace smartcar {

std::string HtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Without the cast, a UTF-8 byte such as 0xE5 is negative where char is signed, so
                // it would count as below 0x20 and be replaced.
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

std::string HtmlName(std::string_view name) {
    return "<bdi>" + HtmlText(name) + "</bdi>";
}

}  // namespace smartcar

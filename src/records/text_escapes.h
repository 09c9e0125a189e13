#pragma once

#include <string>

namespace smartcar {

// A JSON string of UTF-8 text: well-formed sequences as they stand, every byte that is
// not part of one as the Latin-1 character of the same number, so the output is always
// valid UTF-8 JSON and a file name in UTF-8 comes back as written.
std::string JsonString(const std::string& text);

// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(const std::string& text);

// Text for a terminal: control characters (C0 but the line feed, DEL and C1) and bytes
// that are not UTF-8 written as \xNN, so a damaged record or name can never send an
// escape sequence.
std::string TerminalSafe(const std::string& text);

// A file or folder name inside a line of a text report: as TerminalSafe, and the line feed
// written as \x0a too, so that a name can never start a line of its own in the report.
std::string NameText(const std::string& name);

}  // namespace smartcar

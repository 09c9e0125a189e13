#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace smartcar {

// The one text-to-integer conversion of the program, for record fields and for every box
// and list alike. Throws Error("'<text>' is not a valid integer value") on any text that
// is not a signed 32-bit decimal or hexadecimal number.
std::int32_t ParseIntegerText(std::string_view text);
bool TryParseIntegerText(std::string_view text, std::int32_t& value);

// The same conversion for a field of a record. A record's bytes have no fixed code page
// and are shown as the characters of the same number (Latin-1); the message says the field
// the same way, in UTF-8 like every other message, so a byte above 127 reads in the report
// as it reads in the memos.
std::int32_t ParseRecordField(std::string_view field);
std::string RecordBytesAsUtf8(std::string_view bytes);

}  // namespace smartcar

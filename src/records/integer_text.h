#pragma once

#include <cstdint>
#include <string_view>

namespace smartcar {

// The one text-to-integer conversion of the program, for record fields and for every box
// and list alike. Throws Error("'<text>' is not a valid integer value") on any text that
// is not a signed 32-bit decimal or hexadecimal number.
std::int32_t ParseIntegerText(std::string_view text);

}  // namespace smartcar

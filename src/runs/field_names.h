#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace smartcar {

// The field number whose file the logger names `name` ("0007.txt", "12345.txt",
// "-0010.txt" with extension ".txt"), or nothing when the name is not exactly the one
// "%.4d" builds for a number ("7.txt", "00007.txt", "0007 copy.txt", "0007.TXT").
std::optional<std::int32_t> FieldNumberOfName(std::string_view name, std::string_view extension);

}  // namespace smartcar

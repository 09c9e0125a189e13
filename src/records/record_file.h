#pragma once

#include <cstdint>
#include <string>

namespace smartcar {

// "d:\data\%.4d.txt" for the field number: at least four digits, zero padded, never cut,
// "-" ahead of the zeros for negative numbers.
std::string BuildRecordFileName(std::int32_t fieldNumber);

// Zero-padded "%.4d" as the logger's C runtime writes it; shared with the picture names.
std::string FormatFieldNumber(std::int32_t number);

// Opens the named record (a Windows name, resolved through the drive mapping), returns its
// first line and closes it. Throws Error with the reading messages on failure.
std::string ReadRecordLine(const std::string& fileName);

// Reads the first line of the file at a path of this machine (no drive mapping).
std::string ReadFirstLine(const std::string& path);

// The reading message for an errno raised while opening or reading `path`.
std::string RecordFileErrorMessage(int error, const std::string& path);

}  // namespace smartcar

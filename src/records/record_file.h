#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "error.h"

namespace smartcar {

// "d:\data\%.4d.txt" for the field number: at least four digits, zero padded, never cut,
// "-" ahead of the zeros for negative numbers.
std::string BuildRecordFileName(std::int32_t fieldNumber);

// Zero-padded "%.4d" as the logger's C runtime writes it; shared with the picture names.
std::string FormatFieldNumber(std::int32_t number);

// The longest line a record keeps. The decode buffer holds 599 characters and no field
// lies past position 531; reading on would only cost memory and, shown in the raw-data
// memo, seconds of text layout for a damaged file with no line end (200 KB: 10 s).
constexpr std::size_t kLongestRecordLine = 599;

// Opens the named record (a Windows name, resolved through the drive mapping), returns its
// first line, cut to kLongestRecordLine characters, and closes it. Throws Error with the
// reading messages on failure.
std::string ReadRecordLine(const std::string& fileName);

// Reads the first line of the file at a path of this machine (no drive mapping).
std::string ReadFirstLine(const std::string& path);

// A first line, and whether something ended it (a line end, a NUL, the end-of-file mark or
// the longest line) rather than the end of the file: a line still being written has none.
struct FirstLine {
    std::string text;
    bool ended = false;
};

// Thrown by the readers for a failure the system reports with a code: `code` says which
// (an errno, or kFileInUse for a file a writer holds locked), what() as the user sees it.
class FileError : public Error {
  public:
    // Raised also when every descriptor is taken, where the sanitizer's check of the
    // object's type would need one of its own to read memory: that check is left out here.
    __attribute__((no_sanitize("vptr"))) FileError(const std::string& message, int code)
        : Error(message), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

FirstLine ReadFirstLineWithEnd(const std::string& path);

// The reading message for an errno raised while opening or reading `path`.
std::string RecordFileErrorMessage(int error, const std::string& path);

}  // namespace smartcar

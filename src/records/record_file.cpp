#include "record_file.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "drive_path.h"
#include "error.h"
#include "shared_file.h"

namespace smartcar {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1a';

bool FolderExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string FormatFieldNumber(std::int32_t number) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%.4d", static_cast<int>(number));
    return text.data();
}

std::string BuildRecordFileName(std::int32_t fieldNumber) {
    return "d:\\data\\" + FormatFieldNumber(fieldNumber) + ".txt";
}

std::string RecordFileErrorMessage(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            return FolderExists(path) ? "File not found" : "Invalid filename";
        case ENOTDIR:
        case ENAMETOOLONG:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EISDIR:
        case kNotARegularFile:
            return "File access denied";
        case kFileInUse:
            return "I/O error 32";  // the code of a sharing violation
        default:
            return "I/O error " + std::to_string(error);
    }
}

std::string ReadRecordLine(const std::string& fileName) {
    return ReadFirstLine(ResolveDrivePath(fileName));
}

std::string ReadFirstLine(const std::string& path) {
    return ReadFirstLineWithEnd(path).text;
}

FirstLine ReadFirstLineWithEnd(const std::string& path) {
    SharedReadFile file(path);
    if (file.Error() != 0)
        throw FileError(RecordFileErrorMessage(file.Error(), path), file.Error());

    FirstLine first;
    std::string& line = first.text;
    std::array<char, 4096> chunk;  // filled by the reads; no need to clear it first
    bool pendingCr = false;        // a CR whose successor is in the next chunk
    for (;;) {
        const long got = file.Read(chunk.data(), chunk.size());
        if (got < 0)
            throw FileError(RecordFileErrorMessage(file.Error(), path), file.Error());
        if (got == 0)
            return first;  // end of file ends the line; a trailing lone CR is dropped
        const char* at = chunk.data();
        const char* const end = at + got;
        if (pendingCr) {
            pendingCr = false;
            if (*at == kLineFeed) {
                first.ended = true;
                return first;
            }
        }
        while (at < end) {
            // Copy the run up to the next character that needs a decision in one go; the
            // line is long enough for a per-character append to show in the step's cost.
            const char* stop = std::find_if(at, end, [](char c) {
                return c == '\0' || c == kLineFeed || c == kCarriageReturn || c == kEndOfFileMark;
            });
            line.append(at, stop);
            if (line.size() >= kLongestRecordLine) {
                line.resize(kLongestRecordLine);
                first.ended = true;
                return first;
            }
            if (stop == end)
                break;
            // Everything from the first NUL on is dropped, so the line is complete there.
            if (*stop != kCarriageReturn) {
                first.ended = true;
                return first;
            }
            // A CR ends the line only when a LF follows; otherwise it is dropped.
            if (stop + 1 == end) {
                pendingCr = true;
                break;
            }
            if (stop[1] == kLineFeed) {
                first.ended = true;
                return first;
            }
            at = stop + 1;
        }
    }
}

}  // namespace smartcar

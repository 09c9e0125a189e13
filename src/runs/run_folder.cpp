/*
 * Finds the directory that holds a run by looking at the disk, and puts the answer into words.
 * LocateRun looks in the named folder first, and in its d/ only when the folder itself has neither
 * part. RunParts does the looking for both, and opens each directory it finds, so one that exists
 * but cannot be listed is told apart from one that is absent. RunLocationProblem turns the
 * resulting state into a sentence, empty for the two states that found a run.
 */
#include "run_folder.h"

#include <dirent.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "records/text_escapes.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

// 0 when the folder can be listed, else the errno of the attempt.
int ListingError(const fs::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return errno;
    ::closedir(listing);
    return 0;
}

// Whether the folder holds data/ or image/; throws the errno when it cannot tell.
struct Parts {
    bool any = false;
    // An errno value, 0 when nothing went wrong. While it is set, any says nothing: with data/
    // listed and image/ denied, any is already true.
    int error = 0;
};

Parts RunParts(const fs::path& folder) {
    Parts parts;
    if ((parts.error = ListingError(folder)) != 0)
        return parts;
    for (const char* part : {"data", "image"}) {
        std::error_code error;
        if (!fs::is_directory(folder / part, error)) {
            // An absent part is an ordinary answer and the loop goes on to the next; another
            // error, such as a denied permission, leaves the question open and ends it.
            if (error && error != std::errc::no_such_file_or_directory) {
                parts.error = error.value();
                return parts;
            }
            continue;
        }
        if ((parts.error = ListingError(folder / part)) != 0)
            return parts;
        parts.any = true;
    }
    return parts;
}

}  // namespace

RunLocation LocateRun(const std::string& folder) {
    RunLocation location;
    location.path = folder;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        location.state = RunLocation::State::NotAFolder;
        return location;
    }
    const Parts own = RunParts(folder);
    if (own.error != 0) {
        location.state = RunLocation::State::Unreadable;
        location.reason = std::strerror(own.error);
        return location;
    }
    if (own.any) {
        location.state = RunLocation::State::Run;
        return location;
    }
    const fs::path inner = fs::path(folder) / "d";
    if (fs::is_directory(inner, error)) {
        const Parts parts = RunParts(inner);
        // An error inside d/ is not passed on: Unreadable speaks for the named folder alone, so
        // the answer stays NotARun.
        if (parts.error == 0 && parts.any) {
            location.state = RunLocation::State::RunInside;
            location.path = inner.string();
            return location;
        }
    }
    location.state = RunLocation::State::NotARun;
    return location;
}

std::string RunLocationProblem(const RunLocation& location, const std::string& folder) {
    std::string name(1, '"');  // built up, not "..." + ...: GCC 12 warns wrongly on that
    name += NameText(folder);
    name += '"';
    switch (location.state) {
        case RunLocation::State::Run:
        case RunLocation::State::RunInside:
            return {};
        case RunLocation::State::NotAFolder:
            return "not a folder: " + name;
        case RunLocation::State::Unreadable:
            return "cannot read the folder " + name + ": " + location.reason;
        case RunLocation::State::NotARun:
            break;
    }
    return "not a run folder: " + name + " holds neither data/ nor image/ (nor a run in its d/)";
}

}  // namespace smartcar

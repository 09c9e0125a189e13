/*
 * Turns Windows file names into paths that can be opened on the running system. On POSIX a leading
 * drive letter is looked up among the folders set by SetDriveFolder, then falls back to a folder
 * under the root, and the rest is copied with its backslashes turned. The map of folders is shared
 * by all calls and has no lock.
 */
#include "drive_path.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

namespace smartcar {

namespace {

// Read afresh at each call, so that tests can move the root.
std::string_view DriveRoot() {
    const char* root = std::getenv("SMARTCAR_DRIVE_ROOT");
    if (root == nullptr || *root == '\0')
        return "/mnt";
    return root;
}

std::map<char, std::string>& OpenedFolders() {
    static std::map<char, std::string> folders;
    return folders;
}

// Gives D: and d: one key; the cast matters because tolower is undefined for negative char values.
char DriveKey(char drive) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
}

// Appended to what the caller builds, so that resolving a name takes one allocation.
void AppendDriveFolder(std::string& path, char drive) {
    const auto found = OpenedFolders().find(DriveKey(drive));
    if (found != OpenedFolders().end()) {
        path += found->second;
        return;
    }
    std::string_view root = DriveRoot();
    if (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    path += root;
    path += '/';
    path += DriveKey(drive);
}

}  // namespace

std::string DriveFolder(char drive) {
    std::string path;
    AppendDriveFolder(path, drive);
    return path;
}

void SetDriveFolder(char drive, std::string folder) {
    // Without its trailing slashes, "/runs/a/" joins "\data" as "/runs/a/data".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) {
        OpenedFolders().erase(DriveKey(drive));
    } else {
        OpenedFolders()[DriveKey(drive)] = std::move(folder);
    }
}

std::string ResolveDrivePath(std::string_view windowsName) {
#ifdef _WIN32
    return std::string(windowsName);
#else
    std::string path;
    path.reserve(windowsName.size() + 64);
    std::string_view rest = windowsName;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        AppendDriveFolder(path, rest[0]);
        rest.remove_prefix(2);
        // A name without a separator after the colon gets one: "d:data" becomes "/mnt/d/data"
        // under the default root.
        if (!rest.empty() && rest[0] != '\\' && rest[0] != '/')
            path += '/';
    }
    for (char c : rest)
        path += (c == '\\') ? '/' : c;
    return path;
#endif
}

}  // namespace smartcar

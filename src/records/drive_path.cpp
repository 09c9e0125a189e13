#include "drive_path.h"

#include <cctype>
#include <cstdlib>

namespace smartcar {

namespace {

// Read afresh at each call, so that tests can move the root.
std::string DriveRoot() {
    const char* root = std::getenv("SMARTCAR_DRIVE_ROOT");
    if (root == nullptr || *root == '\0')
        return "/mnt";
    return root;
}

}  // namespace

std::string ResolveDrivePath(std::string_view windowsName) {
#ifdef _WIN32
    return std::string(windowsName);
#else
    std::string path;
    std::string_view rest = windowsName;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        path = DriveRoot();
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        path += '/';
        path += static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        rest.remove_prefix(2);
        if (!rest.empty() && rest[0] != '\\' && rest[0] != '/')
            path += '/';
    }
    for (char c : rest)
        path += (c == '\\') ? '/' : c;
    return path;
#endif
}

}  // namespace smartcar

#pragma once

#include <string>
#include <string_view>

namespace smartcar {

// The logger's folders are fixed Windows names ("d:\data\", "d:\image\"). On POSIX the
// drive letter X: becomes the folder "x" under $SMARTCAR_DRIVE_ROOT (default /mnt, where
// WSL mounts Windows drives) and backslashes become slashes. On Windows the name is the
// path. The name shown to the user is always the Windows name; only opening uses this.
std::string ResolveDrivePath(std::string_view windowsName);

}  // namespace smartcar

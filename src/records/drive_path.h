#pragma once

#include <string>
#include <string_view>

namespace smartcar {

// The logger's folders are fixed Windows names ("d:\data\", "d:\image\"). On POSIX the
// drive letter X: becomes the folder "x" under $SMARTCAR_DRIVE_ROOT (default /mnt, where
// WSL mounts Windows drives) and backslashes become slashes. On Windows the name is the
// path. The name shown to the user is always the Windows name; only opening uses this.
std::string ResolveDrivePath(std::string_view windowsName);

// The folder drive X: stands for: the one the user opened for it, else the default above.
std::string DriveFolder(char drive);
// Makes drive X: stand for a folder (a run the user opened); an empty folder goes back to
// the default. Called from the window's thread only.
void SetDriveFolder(char drive, std::string folder);

}  // namespace smartcar

#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace smartcar {

// "d:\image\%.4d.bmp" for the picture number.
std::string BuildPictureFileName(std::int32_t imageNumber);

// Loads a Windows bitmap file named in the logger's form (resolved through the drive
// mapping). An empty file gives a null image; every other failure throws Error with the
// message the user sees: "Cannot open file ...", "Stream read error" or
// "Bitmap image is not valid".
QImage LoadPictureFile(const std::string& windowsName);

// The same for a path of this machine.
QImage LoadPicturePath(const std::string& path);

}  // namespace smartcar

#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace smartcar {

// "d:\image\%.4d.bmp" for the picture number.
std::string BuildPictureFileName(std::int32_t imageNumber);

// A loaded picture as its file stores it: the rows of an uncompressed picture stored
// bottom-up are kept so, and drawn flipped, rather than copied into upright order.
struct FieldPicture {
    QImage rows;
    bool bottomUp = false;

    QImage Upright() const { return bottomUp ? rows.mirrored(false, true) : rows; }
};

// Loads a Windows bitmap file named in the logger's form (resolved through the drive
// mapping). An empty file gives a null image; every other failure throws Error with the
// message the user sees: "Cannot open file ...", "Stream read error" or
// "Bitmap image is not valid".
FieldPicture LoadPictureFile(const std::string& windowsName);

// The same for a path of this machine.
FieldPicture LoadFieldPicture(const std::string& path);
// The same, upright.
QImage LoadPicturePath(const std::string& path);

}  // namespace smartcar

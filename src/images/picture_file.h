#pragma once

#include <QImage>
#include <QImageReader>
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

// Qt's reader leaves the rows it could not read (a run-length picture ending early with its
// end code, the rows past the end of a short file) as it found the memory; given an image
// of the size and format it reads, it draws into that instead. A zero-filled one of those,
// or a null image when the header gives none, so that such pixels take colour 0, as
// Windows shows them, never what the memory held before.
QImage BlankCanvasFor(QImageReader& reader);

}  // namespace smartcar

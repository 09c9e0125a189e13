#include "picture_file.h"

#include <QBuffer>
#include <QImageReader>

#include "records/drive_path.h"
#include "records/error.h"
#include "records/picture_header.h"
#include "records/record_file.h"

namespace smartcar {

std::string BuildPictureFileName(std::int32_t imageNumber) {
    return "d:\\image\\" + FormatFieldNumber(imageNumber) + ".bmp";
}

FieldPicture LoadPictureFile(const std::string& windowsName) {
    return LoadFieldPicture(ResolveDrivePath(windowsName));
}

namespace {

// Qt's reader leaves the pixels of a run-length picture that ends early with its end code
// as it found the memory; given a picture of the right size and format it draws into that
// instead, so those pixels take colour 0, as Windows shows them.
QImage BlankRunLengthCanvas(const PictureBytes& picture) {
    constexpr std::uint64_t kMostPixels = 64 << 20;  // larger ones are left to the reader
    const auto size = RunLengthSize(picture.view());
    if (!size || size->width > kMostPixels || size->height > kMostPixels ||
        size->width * size->height > kMostPixels)
        return {};
    QImage canvas(static_cast<int>(size->width), static_cast<int>(size->height),
                  QImage::Format_Indexed8);
    canvas.fill(0);
    return canvas;
}

// The common uncompressed 24- and 32-bit pictures need no decoding: an image over the
// file's own bytes, which it keeps.
FieldPicture ImageOverRows(PictureBytes&& bytes, const BitmapRows& rows) {
    auto* held = new PictureBytes(std::move(bytes));
    QImage image(
        reinterpret_cast<const uchar*>(held->data() + rows.pixelsAt), rows.width, rows.height,
        static_cast<qsizetype>(rows.rowBytes),
        rows.bitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32,
        [](void* bytes) { delete static_cast<PictureBytes*>(bytes); }, held);
    return {std::move(image), rows.bottomUp};
}

}  // namespace

QImage LoadPicturePath(const std::string& path) {
    return LoadFieldPicture(path).Upright();
}

FieldPicture LoadFieldPicture(const std::string& path) {
    PictureBytes bytes = ReadPictureBytes(path);
    if (bytes.empty())
        return {};
    if (const char* fault = PictureHeaderFault(bytes.view(), bytes.size()))
        throw Error(fault);
    if (const auto rows = UncompressedRows(bytes.view()))
        return ImageOverRows(std::move(bytes), *rows);
    QImage image = BlankRunLengthCanvas(bytes);

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    if (!reader.read(&image) || image.isNull())
        throw Error("Bitmap image is not valid");
    return {std::move(image), false};
}

}  // namespace smartcar

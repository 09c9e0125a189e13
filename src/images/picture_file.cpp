#include "picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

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
    const std::string_view bytes = picture.view();
    constexpr std::size_t kHeaderEnd = 14 + 40;
    if (bytes.size() < kHeaderEnd)
        return {};
    const auto at32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 4; i-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const std::uint32_t compression = at32(30);
    const auto width = static_cast<std::int32_t>(at32(18));
    const auto height = static_cast<std::int32_t>(at32(22));
    constexpr std::uint32_t kRle8 = 1, kRle4 = 2;
    constexpr std::int64_t kMostPixels = 64 << 20;  // larger ones are left to the reader
    if ((compression != kRle8 && compression != kRle4) || width <= 0 || height == 0 ||
        std::int64_t{width} * std::abs(std::int64_t{height}) > kMostPixels)
        return {};
    QImage canvas(width, static_cast<int>(std::abs(std::int64_t{height})), QImage::Format_Indexed8);
    canvas.fill(0);
    return canvas;
}

}  // namespace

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

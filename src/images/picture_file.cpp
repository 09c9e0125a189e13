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

QImage LoadPictureFile(const std::string& windowsName) {
    return LoadPicturePath(ResolveDrivePath(windowsName));
}

namespace {

// Qt's reader leaves the pixels of a run-length picture that ends early with its end code
// as it found the memory; given a picture of the right size and format it draws into that
// instead, so those pixels take colour 0, as Windows shows them.
QImage BlankRunLengthCanvas(const std::vector<char>& bytes) {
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

QImage LoadPicturePath(const std::string& path) {
    std::vector<char> bytes = ReadPictureBytes(path);
    if (bytes.empty())
        return {};
    if (const char* fault = PictureHeaderFault(bytes, bytes.size()))
        throw Error(fault);

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = BlankRunLengthCanvas(bytes);
    if (!reader.read(&image) || image.isNull())
        throw Error("Bitmap image is not valid");
    return image;
}

}  // namespace smartcar

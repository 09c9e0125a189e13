#include "picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "records/drive_path.h"
#include "records/error.h"
#include "records/record_file.h"
#include "records/shared_file.h"

namespace smartcar {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderEnd = 26;  // enough to read width and height of any header

std::string FullPath(const std::string& path) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

// The system's description without the trailing blanks, line breaks and periods, so that
// the report's own "." rule gives one full stop.
std::string SystemDescription(int error) {
    std::string text = std::strerror(error);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

[[noreturn]] void CannotOpen(const std::string& path, int error) {
    throw Error("Cannot open file \"" + FullPath(path) + "\". " + SystemDescription(error));
}

[[noreturn]] void NotValid() {
    throw Error("Bitmap image is not valid");
}

std::int32_t LittleEndian32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(value);
}

// Refuses a header whose pixel count could never be backed by a file of this size, before
// any pixel memory is asked for. Compressed bitmaps still need one byte per two pixels at
// best, so the bound holds for them too.
void CheckClaimedSize(const std::vector<char>& bytes) {
    if (bytes.size() < kInfoHeaderEnd)
        return;  // let the reader judge a tiny header
    const std::uint32_t headerSize = static_cast<std::uint32_t>(LittleEndian32(bytes, 14));
    if (headerSize < 40)
        return;  // OS/2 core header: 16-bit sizes, always small
    const std::int64_t width = LittleEndian32(bytes, 18);
    const std::int64_t height = LittleEndian32(bytes, 22);
    const std::int64_t pixels = std::abs(width) * std::abs(height);
    constexpr std::int64_t kMostPixelsPerByte = 256;  // RLE4 runs at their densest
    if (width <= 0 || height == 0 ||
        pixels / kMostPixelsPerByte > static_cast<std::int64_t>(bytes.size())) {
        NotValid();
    }
}

}  // namespace

std::string BuildPictureFileName(std::int32_t imageNumber) {
    return "d:\\image\\" + FormatFieldNumber(imageNumber) + ".bmp";
}

QImage LoadPictureFile(const std::string& windowsName) {
    return LoadPicturePath(ResolveDrivePath(windowsName));
}

QImage LoadPicturePath(const std::string& path) {
    std::vector<char> bytes;
    {
        SharedReadFile file(path);
        if (file.Error() != 0)
            CannotOpen(path, file.Error());
        std::array<char, 65536> chunk{};
        for (;;) {
            const long got = file.Read(chunk.data(), chunk.size());
            if (got < 0)
                CannotOpen(path, file.Error());
            if (got == 0)
                break;
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        }
    }
    if (bytes.empty())
        return {};
    if (bytes.size() < kFileHeaderSize)
        throw Error("Stream read error");
    if (bytes[0] != 'B' || bytes[1] != 'M')
        NotValid();
    CheckClaimedSize(bytes);

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        NotValid();
    return image;
}

}  // namespace smartcar

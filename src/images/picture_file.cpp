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
constexpr std::size_t kInfoHeaderEnd = 26;  // the header size, width and height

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
    const std::string description = SystemDescription(error);
    throw Error("Cannot open file \"" + FullPath(path) + "\". " + description,
                "Cannot open file. " + description);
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

std::uint16_t LittleEndian16(const std::vector<char>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Refuses a header whose pixels the file cannot hold, before any pixel memory is asked
// for: a header claiming 100000 x 100000 pixels must not cost gigabytes, and a body cut
// short must not show as a half-black picture. Uncompressed rows have a known size;
// run-length bitmaps need at least two bytes per run of 255 pixels.
void CheckClaimedSize(const std::vector<char>& bytes) {
    if (bytes.size() < kInfoHeaderEnd)
        NotValid();
    const std::uint32_t headerSize = static_cast<std::uint32_t>(LittleEndian32(bytes, 14));
    if (headerSize < 40)
        return;  // OS/2 core header: 16-bit sizes, left to the reader
    if (bytes.size() < kFileHeaderSize + 40)
        NotValid();
    const std::int64_t width = LittleEndian32(bytes, 18);
    const std::int64_t height = std::abs(static_cast<std::int64_t>(LittleEndian32(bytes, 22)));
    const std::int64_t bitsPerPixel = LittleEndian16(bytes, 28);
    const std::uint32_t compression = static_cast<std::uint32_t>(LittleEndian32(bytes, 30));
    const std::int64_t pixelsAt = static_cast<std::uint32_t>(LittleEndian32(bytes, 10));
    if (width <= 0 || height == 0 || bitsPerPixel == 0)
        NotValid();
    const auto size = static_cast<std::int64_t>(bytes.size());
    constexpr std::uint32_t kRgb = 0, kBitfields = 3;
    if (compression == kRgb || compression == kBitfields) {
        const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        if (pixelsAt + rowBytes * height > size)
            NotValid();
    } else if (width * height / 128 > size) {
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

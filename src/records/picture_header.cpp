#include "picture_header.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>

#include "error.h"
#include "shared_file.h"

namespace smartcar {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderEnd = 26;  // the header size, width and height
constexpr const char* kNotValid = "Bitmap image is not valid";

std::string FullPath(const std::string& path) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

// The system's description without the trailing blanks, line breaks and periods, so that
// the report's own "." rule gives one full stop.
std::string SystemDescription(int error) {
    std::string text = error == kFileInUse
                           ? "The process cannot access the file because it is being used by "
                             "another process"
                       : error == kNotARegularFile ? "Not a regular file"
                                                   : std::strerror(error);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t LittleEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

// What the header says about the pixels, with every product checked: a header is outside
// input, and a width of 0x7FFFFFFF at 32 bits by 0x80000000 rows overflows 64 bits.
struct Claim {
    bool known = false;  // an info header we can reason about
    std::uint64_t pixelsAt = 0;
    // Past the headers, the colour masks and the colour table: where a reader stands when
    // it looks for the pixels.
    std::uint64_t tableEnd = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
};

Claim ReadClaim(std::string_view bytes) {
    Claim claim;
    if (bytes.size() < kFileHeaderSize + 40 || LittleEndian32(bytes, 14) < 40)
        return claim;  // an OS/2 core header or a stub: left to the reader
    claim.known = true;
    claim.pixelsAt = LittleEndian32(bytes, 10);
    const auto width = static_cast<std::int32_t>(LittleEndian32(bytes, 18));
    const auto height = static_cast<std::int32_t>(LittleEndian32(bytes, 22));
    claim.width = width <= 0 ? 0 : static_cast<std::uint64_t>(width);
    claim.height = height < 0 ? 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(height))
                              : static_cast<std::uint64_t>(height);
    claim.bitsPerPixel = LittleEndian16(bytes, 28);
    claim.compression = LittleEndian32(bytes, 30);
    // What a reader reads before it looks for the pixels: with the 40-byte header, the
    // colour masks (three or four) of a bit-field picture; then, up to 8 bits a pixel, the
    // colour table of the colours used, or of every colour the depth can give.
    std::uint64_t after = 0;
    if (LittleEndian32(bytes, 14) == 40 &&
        (claim.compression == kBitfields || claim.compression == 6))
        after += 16;
    if (claim.bitsPerPixel <= 8) {
        const std::uint64_t used = bytes.size() >= 50 ? LittleEndian32(bytes, 46) : 0;
        after += 4 * (used != 0 ? used : std::uint64_t{1} << claim.bitsPerPixel);
    }
    claim.tableEnd = kFileHeaderSize + std::uint64_t{LittleEndian32(bytes, 14)} + after;
    return claim;
}

// The bytes an uncompressed picture needs, or false when that does not fit 64 bits.
bool UncompressedSize(const Claim& claim, std::uint64_t& size) {
    std::uint64_t rowBits = 0;
    std::uint64_t pixelBytes = 0;
    if (__builtin_mul_overflow(claim.width, claim.bitsPerPixel, &rowBits) ||
        __builtin_add_overflow(rowBits, 31u, &rowBits))
        return false;
    const std::uint64_t rowBytes = rowBits / 32 * 4;
    return !__builtin_mul_overflow(rowBytes, claim.height, &pixelBytes) &&
           !__builtin_add_overflow(claim.pixelsAt, pixelBytes, &size);
}

// The largest picture loaded: 64 M pixels, 256 MiB at 32 bits a pixel, Qt's default image
// allocation limit. A header beyond it is refused before any pixel memory is asked for or
// any pixel byte read, whichever reader would draw it.
constexpr std::uint64_t kMaxPixels = (std::uint64_t{256} << 20) / 4;

std::int32_t Signed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(LittleEndian16(bytes, at));
}

// The bytes a picture can use from the start of its file, as a bitmap reader that moves only
// forwards reads them: the headers, the colour masks and table (taken at their largest), then
// the pixels from where the header puts them or from the table's end, whichever is later.
// Run-length data is at its longest when every pixel is a run of its own (two bytes), with an
// end-of-line code per row and the end-of-bitmap code. 0 when the reader refuses the header on
// its own, so that nothing past it is worth reading.
std::uint64_t PictureExtent(std::uint64_t infoSize, std::int64_t width, std::int64_t height,
                            std::uint64_t bits, std::uint64_t compression, std::uint64_t colours,
                            std::uint64_t pixelsAt) {
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (width <= 0 || rows == 0 || compression > kBitfields ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * rows;  // < 2^63
    if (pixels > kMaxPixels)
        return 0;
    // Three colour masks follow a header too short to hold them; up to 8 bits a pixel, a
    // table of the colours used (three bytes an entry after the old header, else four).
    std::uint64_t table = compression == kBitfields && infoSize < 108 ? 12 : 0;
    if (bits <= 8) {
        const std::uint64_t used = colours != 0 ? colours : std::uint64_t{1} << bits;
        if (used > 256)
            return 0;
        table += (infoSize == 12 ? 3 : 4) * used;
    }
    const std::uint64_t start = std::max(pixelsAt, kFileHeaderSize + infoSize + table);
    const std::uint64_t data =
        compression == kRle8 || compression == kRle4
            ? 2 * (pixels + rows + 1)
            : (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4 * rows;
    return start + data;
}

// How much of a file a picture can use, from its first 54 bytes: never more than its header
// says the picture needs, so that a huge file behind a small or a damaged header is not read
// at every tick. The header is read both as the fast path reads it (a 40-byte or longer info
// header) and as Qt's reader does (which takes every info header of a size it does not know
// for the old 12-byte one, with 16-bit sizes); the larger need is read.
std::uint64_t BytesWorthReading(std::string_view head) {
    if (head.size() < kFileHeaderSize + 40 || head[0] != 'B' || head[1] != 'M')
        return head.size();  // refused or read whole already
    const std::uint64_t infoSize = LittleEndian32(head, 14);
    const std::uint64_t pixelsAt = LittleEndian32(head, 10);
    std::uint64_t need = head.size();
    if (infoSize >= 40) {
        need = std::max(need,
                        PictureExtent(infoSize, static_cast<std::int32_t>(LittleEndian32(head, 18)),
                                      static_cast<std::int32_t>(LittleEndian32(head, 22)),
                                      LittleEndian16(head, 28), LittleEndian32(head, 30),
                                      LittleEndian32(head, 46), pixelsAt));
    }
    if (infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124) {
        need = std::max(need, PictureExtent(infoSize, Signed16(head, 18), Signed16(head, 20),
                                            LittleEndian16(head, 24), kRgb, 0, pixelsAt));
    }
    return need;
}

}  // namespace

Error CannotOpenPicture(const std::string& path, int error) {
    const std::string description = SystemDescription(error);
    return Error("Cannot open file \"" + FullPath(path) + "\". " + description,
                 "Cannot open file. " + description);
}

const char* PictureHeaderFault(std::string_view bytes, std::uint64_t fileSize) {
    if (bytes.size() < kFileHeaderSize)
        return "Stream read error";
    if (bytes[0] != 'B' || bytes[1] != 'M' || bytes.size() < kInfoHeaderEnd)
        return kNotValid;
    // Refuses a header whose pixels the file cannot hold, before any pixel memory is asked
    // for: a header claiming 100000 x 100000 pixels must not cost gigabytes, and a body cut
    // short must not show as a half-black picture. Only uncompressed rows have a size known
    // in advance; a run-length picture may end early with its end-of-bitmap code, so it is
    // left to the reader (whose allocation limit guards the pixel memory).
    if (LittleEndian32(bytes, 14) < 40) {
        // OS/2 core header: 16-bit sizes, left to the reader but for the size limit.
        const std::int64_t width = Signed16(bytes, 18), height = Signed16(bytes, 20);
        return width * (height < 0 ? -height : height) > static_cast<std::int64_t>(kMaxPixels)
                   ? kNotValid
                   : nullptr;
    }
    const Claim claim = ReadClaim(bytes);
    if (!claim.known || claim.width == 0 || claim.height == 0 || claim.bitsPerPixel == 0)
        return kNotValid;
    if (claim.width > kMaxPixels || claim.width * claim.height > kMaxPixels)
        return kNotValid;
    std::uint64_t size = 0;
    if ((claim.compression == kRgb || claim.compression == kBitfields) &&
        (!UncompressedSize(claim, size) || size > fileSize))
        return kNotValid;
    return nullptr;
}

PictureBytes ReadPictureBytes(const std::string& path) {
    SharedReadFile file(path);
    if (file.Error() != 0)
        throw CannotOpenPicture(path, file.Error());
    const auto readInto = [&](char* at, std::size_t room) {
        std::size_t got = 0;
        while (got < room) {
            const long read = file.Read(at + got, room - got);
            if (read < 0)
                throw CannotOpenPicture(path, file.Error());
            if (read == 0)
                break;
            got += static_cast<std::size_t>(read);
        }
        return got;
    };
    // The headers first: they say how much of the file the picture can use and where its
    // pixels start, which is placed on a 4-byte boundary for drawing straight from it.
    std::array<char, kFileHeaderSize + 40> head{};
    const std::size_t headSize = readInto(head.data(), head.size());
    const std::string_view header(head.data(), headSize);
    const std::uint64_t wanted = BytesWorthReading(header);
    std::size_t lead = 0;
    if (headSize == head.size() && head[0] == 'B' && head[1] == 'M')
        lead = static_cast<std::size_t>((4 - LittleEndian32(header, 10) % 4) % 4);
    const std::uint64_t size = std::max<std::uint64_t>(std::min(wanted, file.Size()), headSize);
    PictureBytes bytes;
    bytes.storage_.resize(lead + static_cast<std::size_t>(size));
    std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(headSize),
              bytes.storage_.begin() + static_cast<std::ptrdiff_t>(lead));
    std::size_t have = lead + headSize;
    if (headSize == head.size()) {
        have += readInto(bytes.storage_.data() + have, bytes.storage_.size() - have);
        // A file that grew since it was opened is read no further than its header says.
        if (have == bytes.storage_.size() && size < wanted) {
            std::array<char, 65536> chunk{};
            for (std::size_t got; (got = readInto(chunk.data(), chunk.size())) > 0;) {
                const auto room = static_cast<std::size_t>(
                    std::min<std::uint64_t>(got, wanted - (bytes.storage_.size() - lead)));
                bytes.storage_.insert(bytes.storage_.end(), chunk.data(), chunk.data() + room);
                if (room < got || got < chunk.size())
                    break;
            }
            have = bytes.storage_.size();
        }
    }
    bytes.storage_.resize(have);
    bytes.lead_ = lead;
    return bytes;
}

std::optional<BitmapRows> UncompressedRows(std::string_view bytes) {
    if (PictureHeaderFault(bytes, bytes.size()) != nullptr)
        return std::nullopt;
    const Claim claim = ReadClaim(bytes);
    const std::uint16_t planes = claim.known ? LittleEndian16(bytes, 26) : 0;
    std::uint64_t size = 0;
    if (!claim.known || claim.compression != kRgb || planes != 1 ||
        (claim.bitsPerPixel != 24 && claim.bitsPerPixel != 32) ||
        claim.width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        claim.height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        !UncompressedSize(claim, size) || size > bytes.size())
        return std::nullopt;
    if (claim.pixelsAt < claim.tableEnd)
        return std::nullopt;  // where the pixels begin is the reader's to decide
    BitmapRows rows;
    rows.pixelsAt = static_cast<std::size_t>(claim.pixelsAt);
    rows.width = static_cast<int>(claim.width);
    rows.height = static_cast<int>(claim.height);
    rows.bitsPerPixel = static_cast<int>(claim.bitsPerPixel);
    rows.rowBytes = static_cast<std::size_t>((claim.width * claim.bitsPerPixel + 31) / 32 * 4);
    rows.bottomUp = static_cast<std::int32_t>(LittleEndian32(bytes, 22)) > 0;
    return rows;
}

std::optional<BitmapSize> RunLengthSize(std::string_view bytes) {
    const Claim claim = ReadClaim(bytes);
    if (!claim.known || (claim.compression != kRle8 && claim.compression != kRle4) ||
        claim.width == 0 || claim.height == 0)
        return std::nullopt;
    return BitmapSize{claim.width, claim.height};
}

std::string PictureHeaderProblem(const std::string& path) {
    SharedReadFile file(path);
    if (file.Error() != 0)
        return CannotOpenPicture(path, file.Error()).what();
    std::vector<char> bytes(kFileHeaderSize + 40);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const long read = file.Read(bytes.data() + got, bytes.size() - got);
        if (read < 0)
            return CannotOpenPicture(path, file.Error()).what();
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    if (bytes.empty())
        return {};  // an empty picture, not an error
    const char* fault =
        PictureHeaderFault(std::string_view(bytes.data(), bytes.size()), file.Size());
    return fault == nullptr ? std::string() : fault;
}

}  // namespace smartcar

#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"

namespace smartcar {

// The Windows bitmap files of a run, as far as they can be judged without decoding the
// pixels: what loading a picture reads, and what its header says about it.

// "Cannot open file "<full path>". <the system's description>" for an errno or one of the
// codes of SharedReadFile.
Error CannotOpenPicture(const std::string& path, int error);

// Leaves the chars a vector grows by unset: a picture's bytes are read over them at once,
// and setting them to zero first costs a good part of the read.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    explicit UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A picture file's bytes as loading reads them, held so that the pixels start on a 4-byte
// boundary: images drawn straight from the file's bytes need that.
class PictureBytes {
  public:
    const char* data() const { return storage_.data() + lead_; }
    std::size_t size() const { return storage_.size() - lead_; }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {data(), size()}; }

  private:
    friend PictureBytes ReadPictureBytes(const std::string& path);
    std::vector<char, UnsetAllocator<char>> storage_;
    std::size_t lead_ = 0;
};

// As much of the file as its header says the picture can use, and only the header when
// that already refuses the picture (no "BM", a size above the limit of 64 M pixels), so
// that a huge file is never read whole at every tick. Throws the "Cannot open file" error.
PictureBytes ReadPictureBytes(const std::string& path);

// The loading error a non-empty file's header already decides ("Stream read error",
// "Bitmap image is not valid"), or null when the header leaves it to the bitmap reader.
const char* PictureHeaderFault(std::string_view bytes, std::uint64_t fileSize);

// Where the rows of an uncompressed 24- or 32-bit picture lie in its file, when the file
// is one and holds all of them: the common case, whose rows can be drawn as they stand.
struct BitmapRows {
    std::size_t pixelsAt;
    int width;
    int height;
    int bitsPerPixel;      // 24 (blue, green, red) or 32 (blue, green, red, unused)
    std::size_t rowBytes;  // rows padded to four bytes
    bool bottomUp;         // the last row of the picture stored first
};
std::optional<BitmapRows> UncompressedRows(std::string_view bytes);

// The width and height of a run-length (RLE8 or RLE4) picture, when the file is one.
struct BitmapSize {
    std::uint64_t width;
    std::uint64_t height;
};
std::optional<BitmapSize> RunLengthSize(std::string_view bytes);

// The same for a file on disk, from its header only: an empty text when the header is
// fine (or the file is empty, which loads as an empty picture), else the message.
std::string PictureHeaderProblem(const std::string& path);

}  // namespace smartcar

/*
 * Turns a bitmap file into upright grey and colour buffers. The file must pass the bounded read,
 * the empty check, the header check and the search for uncompressed rows, in that order. The first
 * to refuse puts its reason in problem and returns with both sizes 0 and both buffers empty. Sizes
 * are set and pixels copied only after the last check, so a result holds either a reason or
 * pixels.
 */
#include "decoded_picture.h"

#include "records/error.h"
#include "records/picture_header.h"

namespace smartcar {

DecodedPicture DecodePicture(const std::string& path) {
    DecodedPicture picture;
    PictureBytes bytes;
    try {
        bytes = ReadPictureBytes(path);
    } catch (const Error& error) {
        picture.problem = error.what();
        return picture;
    }
    if (bytes.empty()) {
        picture.problem = "the picture file is empty";
        return picture;
    }
    if (const char* fault = PictureHeaderFault(bytes.view(), bytes.size())) {
        picture.problem = fault;
        return picture;
    }
    const auto rows = UncompressedRows(bytes.view());
    if (!rows) {
        picture.problem = "only uncompressed 24- and 32-bit pictures are read for a replay";
        return picture;
    }
    const auto width = static_cast<std::size_t>(rows->width);
    const auto height = static_cast<std::size_t>(rows->height);
    picture.width = rows->width;
    picture.height = rows->height;
    picture.grey.resize(width * height);
    picture.rgb.resize(width * height * 3);
    const std::size_t step = static_cast<std::size_t>(rows->bitsPerPixel / 8);
    const auto* pixels = reinterpret_cast<const unsigned char*>(bytes.data()) + rows->pixelsAt;
    for (std::size_t y = 0; y < height; ++y) {
        // A bottom-up file stores the lowest picture line first: with height 3, y = 0 reads stored
        // row 2.
        const unsigned char* from = pixels + (rows->bottomUp ? height - 1 - y : y) * rows->rowBytes;
        unsigned char* grey = picture.grey.data() + y * width;
        unsigned char* rgb = picture.rgb.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x, from += step) {
            // Bitmaps store blue first; in a 32-bit picture the step passes over the fourth byte.
            const unsigned b = from[0], g = from[1], r = from[2];
            rgb[3 * x] = static_cast<unsigned char>(r);
            rgb[3 * x + 1] = static_cast<unsigned char>(g);
            rgb[3 * x + 2] = static_cast<unsigned char>(b);
            // The weights add up to 32, so white stays 255 and the cast cannot overflow; pure red
            // gives 2805 / 32 = 87.
            grey[x] = static_cast<unsigned char>((r * 11 + g * 16 + b * 5) / 32);
        }
    }
    return picture;
}

}  // namespace smartcar

#pragma once

#include <string>
#include <vector>

namespace smartcar {

// A field's picture as the car's code takes it: upright, in 8-bit grey (Qt's qGray
// weights, as the picture panel reads grey) and 24-bit colour.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;
    std::vector<unsigned char> rgb;
    std::string problem;  // why it could not be read; empty when it was
};

// Reads the bitmap at path through the run's bounded picture reader (no more than its
// header allows, 64 M pixels at most). Uncompressed 24- and 32-bit pictures are read; any
// other is a problem said in words.
DecodedPicture DecodePicture(const std::string& path);

}  // namespace smartcar

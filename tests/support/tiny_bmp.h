#pragma once

#include <cstdint>
#include <string>

namespace smartcar::test {

// A 2 x 2 picture, 24 bits, rows bottom-up: the smallest whole bitmap file.
inline std::string TinyBmp() {
    std::string bmp(14 + 40 + 16, '\0');
    const auto put = [&bmp](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<std::uint32_t>(bmp.size()));
    put(10, 54);
    put(14, 40);
    put(18, 2);
    put(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    return bmp;
}

}  // namespace smartcar::test

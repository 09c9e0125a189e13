#pragma once

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace smartcar {

// Marks a pixel of the plot as drawn; true the first time. A marker for every point of a
// long line asks here: one bit a pixel (a plot's fit in the cache), no calls.
class PixelClaims {
  public:
    explicit PixelClaims(const QRect& area)
        : left_(area.left()),
          top_(area.top()),
          width_(static_cast<unsigned>(std::max(area.width(), 0))),
          height_(static_cast<unsigned>(std::max(area.height(), 0))),
          bits_((std::size_t{width_} * height_ + 63) / 64) {}
    bool Claim(QPoint at) {
        const auto column = static_cast<unsigned>(at.x() - left_);
        const auto row = static_cast<unsigned>(at.y() - top_);
        if (column >= width_ || row >= height_)
            return false;
        const std::size_t cell = std::size_t{row} * width_ + column;
        const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
        std::uint64_t& word = bits_[cell / 64];
        if ((word & bit) != 0)
            return false;
        word |= bit;
        return true;
    }

  private:
    int left_, top_;
    unsigned width_, height_;
    std::vector<std::uint64_t> bits_;
};

}  // namespace smartcar

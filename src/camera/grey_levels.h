#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>

namespace smartcar {

// How many pixels of each grey level (Qt's qGray of their colour) a picture holds.
using GreyHistogram = std::array<std::uint64_t, 256>;

// Of the whole picture, or of the part of `area` that lies on it; with a step, of every
// step-th pixel of every step-th row from the area's top left (a sample of a huge picture).
GreyHistogram GreyLevelsOf(const QImage& picture);
GreyHistogram GreyLevelsOf(const QImage& picture, const QRect& area, int step = 1);

// Otsu's threshold: the level t that best splits the pixels into those at or below t and
// those above, by the largest variance between the two classes; the lowest such t. A
// picture of one level, or none, gives that level (0 when empty).
int OtsuThreshold(const GreyHistogram& histogram);

// The picture as 二值 shows it: pixels above the level white, the others black.
QImage Thresholded(const QImage& picture, int level);

}  // namespace smartcar

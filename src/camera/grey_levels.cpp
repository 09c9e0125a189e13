#include "grey_levels.h"

#include <algorithm>

namespace smartcar {

namespace {

// A picture in a form whose pixels can be read a row at a time: 8-bit indexed and grey,
// 24-bit and 32-bit ones as they are (a field picture is one of those: never copied),
// anything else as 32-bit colour.
QImage Readable(const QImage& picture) {
    switch (picture.format()) {
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return picture;
        default:
            return picture.convertToFormat(QImage::Format_RGB32);
    }
}

// Counts the grey of every step-th pixel of the part into four tallies in turn, summed at
// the end: a floor of one grey would otherwise make each count wait for the one before.
template <typename GreyAt>
void CountGreys(GreyHistogram& histogram, const QImage& image, const QRect& part, int step,
                GreyAt greyAt) {
    std::array<std::array<std::uint32_t, 256>, 4> tallies{};
    std::uint64_t counted = 0;
    for (int y = part.top(); y <= part.bottom(); y += step) {
        const uchar* row = image.constScanLine(y);
        int x = part.left();
        for (; x + 3 * step <= part.right(); x += 4 * step) {
            ++tallies[0][static_cast<std::size_t>(greyAt(row, x))];
            ++tallies[1][static_cast<std::size_t>(greyAt(row, x + step))];
            ++tallies[2][static_cast<std::size_t>(greyAt(row, x + 2 * step))];
            ++tallies[3][static_cast<std::size_t>(greyAt(row, x + 3 * step))];
        }
        for (; x <= part.right(); x += step)
            ++tallies[0][static_cast<std::size_t>(greyAt(row, x))];
        // Emptied before a tally could overflow, and at the end.
        counted += static_cast<std::uint64_t>(part.width());
        if (counted > (std::uint64_t{1} << 31) || y + step > part.bottom()) {
            for (auto& tally : tallies) {
                for (std::size_t g = 0; g < 256; ++g)
                    histogram[g] += tally[g];
                tally.fill(0);
            }
            counted = 0;
        }
    }
}

}  // namespace

GreyHistogram GreyLevelsOf(const QImage& picture) {
    return GreyLevelsOf(picture, picture.rect(), 1);
}

GreyHistogram GreyLevelsOf(const QImage& picture, const QRect& area, int step) {
    step = std::max(step, 1);
    GreyHistogram histogram{};
    const QRect part = area.normalized() & picture.rect();
    if (part.isEmpty())
        return histogram;
    const QImage image = Readable(picture);
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        // Counted by index, then each index's count given to its colour's grey.
        GreyHistogram byIndex{};
        CountGreys(byIndex, image, part, step, [](const uchar* row, int x) { return row[x]; });
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            if (image.format() == QImage::Format_Grayscale8) {
                histogram[static_cast<std::size_t>(i)] += byIndex[static_cast<std::size_t>(i)];
            } else if (i < table.size()) {
                histogram[static_cast<std::size_t>(qGray(table[i]))] +=
                    byIndex[static_cast<std::size_t>(i)];
            } else if (byIndex[static_cast<std::size_t>(i)] != 0) {
                // An index past the table: the colour Windows shows for it, black.
                histogram[0] += byIndex[static_cast<std::size_t>(i)];
            }
        }
        return histogram;
    }
    if (image.format() == QImage::Format_RGB888) {
        CountGreys(histogram, image, part, step, [](const uchar* row, int x) {
            return qGray(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        });
    } else if (image.format() == QImage::Format_BGR888) {
        CountGreys(histogram, image, part, step, [](const uchar* row, int x) {
            return qGray(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        });
    } else {
        CountGreys(histogram, image, part, step, [](const uchar* row, int x) {
            return qGray(reinterpret_cast<const QRgb*>(row)[x]);
        });
    }
    return histogram;
}

int OtsuThreshold(const GreyHistogram& histogram) {
    double total = 0, sum = 0;
    for (int level = 0; level < 256; ++level) {
        total += static_cast<double>(histogram[static_cast<std::size_t>(level)]);
        sum += static_cast<double>(level) *
               static_cast<double>(histogram[static_cast<std::size_t>(level)]);
    }
    if (total == 0)
        return 0;
    int best = -1;
    double bestBetween = -1;
    double below = 0, sumBelow = 0;
    for (int t = 0; t < 256; ++t) {
        const double n = static_cast<double>(histogram[static_cast<std::size_t>(t)]);
        below += n;
        sumBelow += t * n;
        const double above = total - below;
        if (below == 0)
            continue;
        if (above == 0)
            break;
        const double meanBelow = sumBelow / below;
        const double meanAbove = (sum - sumBelow) / above;
        const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > bestBetween) {
            bestBetween = between;
            best = t;
        }
    }
    if (best < 0) {
        // One level alone.
        const auto* first = std::find_if(histogram.begin(), histogram.end(),
                                         [](std::uint64_t n) { return n != 0; });
        return static_cast<int>(first - histogram.begin());
    }
    return best;
}

QImage Thresholded(const QImage& picture, int level) {
    QImage out(picture.size(), QImage::Format_Grayscale8);
    if (picture.isNull())
        return out;
    const QImage image = Readable(picture);
    std::array<uchar, 256> ofGrey{};
    for (int g = 0; g < 256; ++g)
        ofGrey[static_cast<std::size_t>(g)] = g > level ? 255 : 0;
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const bool grey = image.format() == QImage::Format_Grayscale8;
    std::array<uchar, 256> ofIndex{};
    if (indexed) {
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i)
            ofIndex[static_cast<std::size_t>(i)] =
                ofGrey[static_cast<std::size_t>(i < table.size() ? qGray(table[i]) : 0)];
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar* to = out.scanLine(y);
        const uchar* from = image.constScanLine(y);
        if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_BGR888) {
            const bool bgr = image.format() == QImage::Format_BGR888;
            for (int x = 0; x < image.width(); ++x) {
                const uchar* p = from + 3 * x;
                to[x] = ofGrey[static_cast<std::size_t>(bgr ? qGray(p[2], p[1], p[0])
                                                            : qGray(p[0], p[1], p[2]))];
            }
        } else if (indexed || grey) {
            const auto& map = indexed ? ofIndex : ofGrey;
            for (int x = 0; x < image.width(); ++x)
                to[x] = map[from[x]];
        } else {
            const auto* rgb = reinterpret_cast<const QRgb*>(from);
            for (int x = 0; x < image.width(); ++x)
                to[x] = ofGrey[static_cast<std::size_t>(qGray(rgb[x]))];
        }
    }
    return out;
}

}  // namespace smartcar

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

// Calls use(greyAt), greyAt(row, x) giving the grey of pixel x of a scan line in the
// picture's form (one Readable gives): one reading of pixels for counting and thresholding.
template <typename Use>
void WithGreyReader(const QImage& image, Use use) {
    switch (image.format()) {
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8: {
            std::array<uchar, 256> greyOf{};
            const QList<QRgb> table = image.colorTable();
            for (int i = 0; i < 256; ++i) {
                // An index past the table: the colour Windows shows for it, black.
                greyOf[static_cast<std::size_t>(i)] =
                    static_cast<uchar>(image.format() == QImage::Format_Grayscale8 ? i
                                       : i < table.size()                          ? qGray(table[i])
                                                                                   : 0);
            }
            use([&greyOf](const uchar* row, int x) { return greyOf[row[x]]; });
            return;
        }
        case QImage::Format_RGB888:
            use([](const uchar* row, int x) {
                return qGray(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            });
            return;
        case QImage::Format_BGR888:
            use([](const uchar* row, int x) {
                return qGray(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            });
            return;
        default:
            use([](const uchar* row, int x) {
                return qGray(reinterpret_cast<const QRgb*>(row)[x]);
            });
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
    WithGreyReader(image, [&](auto greyAt) { CountGreys(histogram, image, part, step, greyAt); });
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
    WithGreyReader(image, [&](auto greyAt) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* to = out.scanLine(y);
            const uchar* from = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                to[x] = ofGrey[static_cast<std::size_t>(greyAt(from, x))];
        }
    });
    return out;
}

}  // namespace smartcar

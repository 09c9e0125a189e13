// A picture's grey levels, Otsu's threshold and the binary view, against direct
// computations.
#include <gtest/gtest.h>
#include <random>

#include "camera/grey_levels.h"

namespace smartcar {
namespace {

// Otsu by its definition: for every t, the weights and means of the two classes computed
// afresh, the between-class variance w0 w1 (m0 - m1)^2; the lowest t of the largest.
int OtsuByDefinition(const GreyHistogram& h) {
    // With no level filled, or only one, no t leaves pixels in both classes and -1 comes back;
    // that case is tested apart, with its answers spelled out.
    int best = -1;
    double bestValue = -1;
    for (int t = 0; t < 255; ++t) {
        double n0 = 0, n1 = 0, s0 = 0, s1 = 0;
        for (int g = 0; g < 256; ++g) {
            const double n = static_cast<double>(h[static_cast<std::size_t>(g)]);
            (g <= t ? n0 : n1) += n;
            (g <= t ? s0 : s1) += g * n;
        }
        if (n0 == 0 || n1 == 0)
            continue;
        const double d = s0 / n0 - s1 / n1;
        // Pixel counts stand in for the weights: n0 n1 is w0 w1 times the squared total, the same
        // factor for each t, so the largest stays where it is.
        const double value = n0 * n1 * d * d;
        // Thresholds across a run of empty levels split the pixels alike; the margin keeps
        // rounding from passing a tie on to a higher t. With 500 pixels at 30 and 300 at 200, each
        // t from 30 to 199 gives 500 * 300 * 170 * 170, and 30 stays.
        if (value > bestValue * (1 + 1e-12)) {
            bestValue = value;
            best = t;
        }
    }
    return best;
}

TEST(GreyLevels, OtsuSplitsAsItsDefinitionDoes) {
    std::mt19937 random(3);
    std::vector<std::pair<const char*, GreyHistogram>> cases;
    GreyHistogram two{};
    two[30] = 500;
    two[200] = 300;
    cases.emplace_back("two levels", two);
    GreyHistogram bimodal{};
    for (int g = 0; g < 256; ++g) {
        bimodal[static_cast<std::size_t>(g)] =
            static_cast<std::uint64_t>(1000 * std::exp(-(g - 60) * (g - 60) / 200.0) +
                                       400 * std::exp(-(g - 180) * (g - 180) / 800.0));
    }
    cases.emplace_back("a dark track on a light floor", bimodal);
    GreyHistogram flat{};
    // Here the class means lie 128 apart at any t, so n0 n1 decides alone and the best t is 127.
    flat.fill(7);
    cases.emplace_back("every level alike", flat);
    GreyHistogram ends{};
    ends[0] = 1;
    ends[255] = 1000000;
    cases.emplace_back("one dark pixel in a white picture", ends);
    for (int k = 0; k < 20; ++k) {
        GreyHistogram h{};
        for (int n = 0; n < 5000; ++n)
            ++h[static_cast<std::size_t>(std::uniform_int_distribution<>(0, 255)(random) *
                                         std::uniform_int_distribution<>(0, 1)(random))];
        cases.emplace_back("random", h);
    }
    for (const auto& [what, h] : cases)
        EXPECT_EQ(OtsuThreshold(h), OtsuByDefinition(h)) << what;
}

TEST(GreyLevels, OnePictureLevelOrNoneGivesThatLevel) {
    GreyHistogram one{};
    one[77] = 12;
    EXPECT_EQ(OtsuThreshold(one), 77);
    EXPECT_EQ(OtsuThreshold(GreyHistogram{}), 0);
}

TEST(GreyLevels, AreCountedAsQtsGreyOfEachPixelInEveryFormat) {
    std::mt19937 random(5);
    // Rows of 37 pixels take 111 bytes at three a pixel and 37 at one, and QImage pads both to a
    // multiple of four; code that takes the rows as adjoining miscounts here.
    QImage colour(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    QImage indexed(37, 23, QImage::Format_Indexed8);
    indexed.setColorCount(4);
    indexed.setColor(0, qRgb(0, 0, 0));
    indexed.setColor(1, qRgb(255, 255, 255));
    indexed.setColor(2, qRgb(200, 10, 10));
    indexed.setColor(3, qRgb(90, 90, 90));
    // In Format_Indexed8 setPixel takes an index into the colour table. Index 2 is (200, 10, 10),
    // which has to be counted at grey level 75, not at 2.
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, static_cast<uint>(random() % 4));
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    const QImage bgr = colour.convertToFormat(QImage::Format_BGR888);
    const QImage argb = colour.convertToFormat(QImage::Format_ARGB32);
    const QRect area(5, 3, 20, 30);  // partly off the picture
    for (const QImage& picture : {colour, indexed, grey, bgr, argb}) {
        GreyHistogram whole{}, part{};
        QImage thresholdedByHand(picture.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The reference goes through pixel() and qGray of the very picture tested, so
                // rounding in the format conversions above does not count as an error.
                const int g = qGray(picture.pixel(x, y));
                ++whole[static_cast<std::size_t>(g)];
                if (area.contains(x, y))
                    ++part[static_cast<std::size_t>(g)];
                thresholdedByHand.setPixel(x, y, g > 100 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        }
        EXPECT_EQ(GreyLevelsOf(picture), whole) << picture.format();
        EXPECT_EQ(GreyLevelsOf(picture, area), part) << picture.format();
        // QImage's == compares size and format too, so the result has to be Format_Grayscale8;
        // level 100 itself goes black.
        EXPECT_EQ(Thresholded(picture, 100), thresholdedByHand) << picture.format();
    }
    EXPECT_EQ(GreyLevelsOf(colour, QRect(100, 100, 5, 5)), GreyHistogram{});
    EXPECT_EQ(GreyLevelsOf(QImage()), GreyHistogram{});
}

}  // namespace
}  // namespace smartcar

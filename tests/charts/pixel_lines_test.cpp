// Filled frames and ticks against the strokes they stand for, pixel for pixel.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <functional>
#include <string>

#include "charts/pixel_lines.h"

namespace smartcar {
namespace {

// Sets the painter up before drawing, so that both pictures of a comparison start from the same
// state and differ only in the call under test.
QImage Drawn(const std::function<void(QPainter&)>& setUp,
             const std::function<void(QPainter&)>& draw) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    setUp(painter);
    draw(painter);
    return image;
}

// "" when the pictures are equal, else where they first differ and how many pixels do.
std::string Difference(const QImage& a, const QImage& b) {
    // The count goes up only where the pixels differ, and the first such place is kept while the
    // count is still 0. Both pictures must have the same size, as those of Drawn do.
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = {x, y};
        }
    }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

// A painter state in which a filled line must look like the stroke. The text names it when a
// comparison fails.
struct PainterState {
    const char* what;
    std::function<void(QPainter&)> setUp;
};

// In the states up to the clipped one the pen is opaque, solid and one pixel wide on whole pixels,
// so filling can give the same result. Later ones break a condition of that: a translucent pen,
// for example, would darken a corner that two fills both cover.
const PainterState kStates[] = {
    {"plain black pen", [](QPainter& p) { p.setPen(Qt::black); }},
    {"coloured cosmetic pen", [](QPainter& p) { p.setPen(QPen(QColor(0, 128, 64), 0)); }},
    {"moved by whole pixels",
     [](QPainter& p) {
         p.setPen(Qt::black);
         p.translate(3, -2);
     }},
    {"clipped",
     [](QPainter& p) {
         p.setPen(Qt::red);
         p.setClipRect(QRect(4, 3, 20, 11));
     }},
    // These are stroked: the result must still be the stroke's.
    {"scaled twice",
     [](QPainter& p) {
         p.setPen(Qt::black);
         p.scale(2, 2);
     }},
    {"moved by half a pixel",
     [](QPainter& p) {
         p.setPen(Qt::black);
         p.translate(0.5, 0.5);
     }},
    {"translucent pen", [](QPainter& p) { p.setPen(QColor(0, 0, 255, 100)); }},
    {"flat cap", [](QPainter& p) { p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap)); }},
    {"dotted", [](QPainter& p) { p.setPen(QPen(Qt::black, 1, Qt::DotLine)); }},
    {"antialiased",
     [](QPainter& p) {
         p.setPen(Qt::black);
         p.setRenderHint(QPainter::Antialiasing);
     }},
};

TEST(PixelLines, FilledLinesAndOutlinesAreTheStrokesPixels) {
    // Both directions, a single point, the picture's edges at 59 and 39, and a line that leaves it
    // on both sides. The last line is slanted and must still come out as drawLine draws it.
    const QLine lines[] = {{2, 5, 30, 5},   {30, 6, 2, 6},    {7, 1, 7, 25},
                           {8, 25, 8, 1},   {9, 9, 9, 9},     {0, 0, 59, 0},
                           {59, 0, 59, 39}, {-5, 12, 70, 12}, {3, 3, 20, 17}};
    // An outline covers one pixel more than its width and height, so 59 by 39 from the corner just
    // touches the last column and row. Zero and negative widths are included because drawRect
    // defines what they look like too.
    const QRect rects[] = {{2, 2, 20, 10},   {0, 0, 59, 39}, {5, 5, 1, 1},  {10, 10, 2, 7},
                           {30, 20, 40, 30}, {4, 4, 0, 5},   {6, 6, -3, 4}, {-3, -3, 10, 10}};
    for (const PainterState& state : kStates) {
        for (const QLine& line : lines) {
            EXPECT_EQ(
                Difference(Drawn(state.setUp, [&](QPainter& p) { DrawAxisParallelLine(p, line); }),
                           Drawn(state.setUp, [&](QPainter& p) { p.drawLine(line); })),
                "")
                << state.what << ", line " << line.x1() << "," << line.y1() << " to " << line.x2()
                << "," << line.y2();
        }
        for (const QRect& rect : rects) {
            EXPECT_EQ(Difference(Drawn(state.setUp, [&](QPainter& p) { DrawOutline(p, rect); }),
                                 Drawn(state.setUp, [&](QPainter& p) { p.drawRect(rect); })),
                      "")
                << state.what << ", rect " << rect.x() << "," << rect.y() << " " << rect.width()
                << " x " << rect.height();
        }
    }
}

TEST(PixelLines, AnOutlineWithABrushIsFilledAsDrawRectFillsIt) {
    // The translucent brush shows up pixels that are filled twice or under the outline, and the
    // pattern shows up a fill that starts at a different origin.
    const QBrush brushes[] = {QColor(255, 255, 128), QColor(255, 0, 0), QColor(0, 0, 255, 120),
                              QBrush(Qt::green, Qt::Dense4Pattern)};
    // With a width or height of 1 the outline's sides touch and no inside is left: 1 by 1 is a
    // block of 2 by 2 pen pixels, where the brush must not appear. The 4 by 4 one has an inside of
    // 3 by 3.
    const QRect rects[] = {{3, 4, 20, 9}, {10, 10, 4, 4}, {5, 5, 1, 1}, {7, 7, 1, 6}, {8, 2, 6, 1}};
    for (const QBrush& brush : brushes) {
        const auto setUp = [&brush](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(brush);
        };
        for (const QRect& rect : rects) {
            EXPECT_EQ(Difference(Drawn(setUp, [&](QPainter& p) { DrawOutline(p, rect); }),
                                 Drawn(setUp, [&](QPainter& p) { p.drawRect(rect); })),
                      "")
                << brush.color().name().toStdString() << " " << brush.style() << ", rect "
                << rect.x() << "," << rect.y() << " " << rect.width() << " x " << rect.height();
        }
    }
}

}  // namespace
}  // namespace smartcar

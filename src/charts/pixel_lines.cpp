/*
 * Fills rectangles in place of one-pixel strokes where both give the same pixels. Both drawing
 * functions first ask FillColour; without a colour from it they pass the shape unchanged to
 * drawLine or drawRect. Fills leave the painter's pen and brush as set.
 */
#include "pixel_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace smartcar {

bool MovesByWholePixels(const QPainter& painter) {
    const QTransform& t = painter.deviceTransform();
    // Identity and pure translation are the lowest transform types, so <= admits both; a move by
    // 0.5 fails the rounding test.
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
           t.dy() == std::round(t.dy());
}

namespace {

// The colour a fill gives exactly the stroke's pixels with, if it does.
std::optional<QColor> FillColour(const QPainter& painter) {
    const QPen& pen = painter.pen();
    // Width 0 is Qt's cosmetic pen, also one pixel wide. A square cap includes both end pixels, as
    // a fill does.
    if (pen.style() != Qt::SolidLine || (pen.widthF() != 0 && pen.widthF() != 1) ||
        pen.capStyle() != Qt::SquareCap || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || painter.testRenderHint(QPainter::Antialiasing) ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !MovesByWholePixels(painter)) {
        return std::nullopt;
    }
    return pen.color();
}

// The stroke leaves out a corner of an outline that crosses the device's edge.
bool OutlineInsideDevice(const QPainter& painter, const QRect& rect) {
    const QRect covered = painter.combinedTransform().mapRect(rect.adjusted(0, 0, 1, 1));
    const QPaintDevice* device = painter.device();
    return QRect(0, 0, device->width(), device->height()).contains(covered);
}

}  // namespace

void DrawAxisParallelLine(QPainter& painter, const QLine& line) {
    const auto colour = FillColour(painter);
    if (!colour || (line.x1() != line.x2() && line.y1() != line.y2())) {
        painter.drawLine(line);
        return;
    }
    // The ends are sorted because a QRect with reversed corners is not valid: (5, 2) to (5, 0)
    // becomes column 5, rows 0 to 2.
    const QPoint from(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2()));
    const QPoint to(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2()));
    painter.fillRect(QRect(from, to), *colour);
}

void DrawOutline(QPainter& painter, const QRect& rect) {
    const auto colour = FillColour(painter);
    const QBrush& brush = painter.brush();
    const bool filled = brush.style() != Qt::NoBrush;
    if (!colour || rect.width() < 1 || rect.height() < 1 ||
        (filled && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)) ||
        !OutlineInsideDevice(painter, rect)) {
        painter.drawRect(rect);
        return;
    }
    // Only pixels within the outline: 4 by 3 at (0, 0) fills columns 1 to 3, rows 1 to 2. Width or
    // height 1 leaves none.
    if (filled && rect.width() > 1 && rect.height() > 1)
        painter.fillRect(rect.adjusted(1, 1, 0, 0), brush.color());
    // The pen's outline covers one column and one row beyond the rectangle's own.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    painter.fillRect(QRect(QPoint(left, top), QPoint(right, top)), *colour);
    painter.fillRect(QRect(QPoint(left, bottom), QPoint(right, bottom)), *colour);
    // The sides skip the corner rows already filled; at height 1, bottom - 1 equals top, so both
    // are empty.
    painter.fillRect(QRect(QPoint(left, top + 1), QPoint(left, bottom - 1)), *colour);
    painter.fillRect(QRect(QPoint(right, top + 1), QPoint(right, bottom - 1)), *colour);
}

}  // namespace smartcar

#pragma once

#include <QLine>
#include <QPainter>
#include <QRect>

namespace smartcar {

// Whether the painter maps its pixels onto the device's one to one: a move by whole pixels
// at most, not scaled, rotated or shifted by a fraction.
bool MovesByWholePixels(const QPainter& painter);

// Axis-parallel lines of the painter's one-pixel pen, filled instead of stroked: the raster
// engine strokes a vertical line a row at a time, which made a chart's frame cost more
// than all of its points. The pixels are those of drawLine and of drawRect, with no brush
// or an opaque colour; with another pen or brush, a transform that is not a move by whole
// pixels, or a slanted line, they are stroked as before.
void DrawAxisParallelLine(QPainter& painter, const QLine& line);
void DrawOutline(QPainter& painter, const QRect& rect);

}  // namespace smartcar

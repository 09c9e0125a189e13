#pragma once

#include <QLine>
#include <QPainter>
#include <QRect>

namespace smartcar {

// Axis-parallel lines of the painter's one-pixel pen, filled instead of stroked: the raster
// engine strokes a vertical line a row at a time, which made a chart's frame cost more
// than all of its points. The pixels are those of drawLine and of drawRect without a
// brush; with another pen, a transform that is not a move by whole pixels, or a slanted
// line, they are stroked as before.
void DrawAxisParallelLine(QPainter& painter, const QLine& line);
void DrawOutline(QPainter& painter, const QRect& rect);

}  // namespace smartcar

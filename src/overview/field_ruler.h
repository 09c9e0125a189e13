#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "field_axis.h"

class QPainter;

namespace smartcar {

// The ruler of field numbers under the strip and under each plot: ticks at a step of 1, 2
// or 5 times a power of ten fields (the charts' own rule), never closer than a label's
// width, at the middle of the field they name, so that a field's number stands under the
// field's own band at every zoom.
struct FieldTick {
    std::int32_t field;
    int x;
};
struct FieldRulerTicks {
    double step = 1;
    std::vector<FieldTick> ticks;
};
FieldRulerTicks FieldTicks(const FieldAxis& axis, int left, int width, const QFontMetrics& metrics);

// The first and last field number the view shows whole or in part.
std::pair<double, double> ShownFields(const FieldAxis& axis);

// "第 1500 – 1600 场 · 101 场": the fields the view shows, first and last whole.
QString FieldSpanText(const FieldAxis& axis);

// The ruler's height for a font: a tick and a line of labels.
int FieldRulerHeight(const QFontMetrics& metrics);
// Draws the ruler in `band` (the plot's columns from `left`, `width` across).
void PaintFieldRuler(QPainter& p, const QRect& band, const FieldAxis& axis, int left, int width);

}  // namespace smartcar

#pragma once

#include <QPoint>
#include <QString>
#include <vector>

#include "line_points.h"
#include "plot_mapping.h"

namespace smartcar {

struct MarkAt {
    QPoint at;
    QString text;
};

// What shows of a line's markers and marks when every point in the plot's ranges is drawn
// in the order added: a later marker at a pixel covers an earlier one exactly, and a later
// mark one with the same text at the same place. In drawing order.
struct ShownMarkers {
    std::vector<QPoint> markers;
    std::vector<MarkAt> marks;
};

ShownMarkers ShownMarkersOf(const LinePoints& line, const PlotMapping& map, bool withMarks);

}  // namespace smartcar

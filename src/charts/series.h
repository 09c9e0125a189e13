#pragma once

#include <QColor>
#include <cstddef>
#include <limits>
#include <vector>

#include "chart_point.h"
#include "line_points.h"
#include "point_runs.h"

namespace smartcar {

enum class PointerStyle { None, Rectangle, Circle };

// How a series looks; the values the window sets at start-up.
struct SeriesLook {
    QColor Color = Qt::red;
    bool LineVisible = true;
    PointerStyle Pointer = PointerStyle::None;
    int HorizSize = 4;  // pixels from the point to each side
    int VertSize = 4;
    bool PointerOutline = true;  // 1-pixel black outline
    bool InflateMargins = false;
    bool MarksVisible = false;
};

enum class SeriesKind { Line, Point };

// A chart series: points kept in ascending x, a point placed after the points of equal x
// already held. A line series files each point under its x at once (appending when x is
// not below the last x, which is how playback adds them), so that drawing finds the
// visible points by binary search however long the run; a point series keeps the order
// added and sorts only when read.
class Series {
  public:
    Series(SeriesKind kind, const SeriesLook& look) : Look(look), kind_(kind) {}

    SeriesKind Kind() const { return kind_; }

    void Add(double x, double y);
    // The same as adding (x0 + k * dx, y) for k = 0 .. count - 1, in that order.
    void AddRun(double x0, double dx, double y, std::size_t count);
    void Clear();
    std::size_t Count() const { return count_; }

    // The points in ascending x, equal x in the order added.
    const std::vector<ChartPoint>& Points() const;
    // A point series' points in the order added.
    const std::vector<ChartPoint>& Arrival() const { return runs_.Arrival(); }
    // A point series' points in the order added, as runs, for drawing.
    const std::vector<PointRun>& Runs() const { return runs_.Runs(); }
    // A line series' points, for drawing.
    const LinePoints& Line() const { return line_; }

    double MinX() const { return minX_; }
    double MaxX() const { return maxX_; }

    SeriesLook Look;

  private:
    SeriesKind kind_;
    std::size_t count_ = 0;
    LinePoints line_;
    PointRuns runs_;
    mutable std::vector<ChartPoint> spelt_;  // a line series' points, when someone asks
    mutable std::size_t speltCount_ = 0;
    double minX_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
};

}  // namespace smartcar

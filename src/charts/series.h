#pragma once

#include <QColor>
#include <cstddef>
#include <limits>
#include <vector>

namespace smartcar {

struct ChartPoint {
    double x;
    double y;
    bool operator==(const ChartPoint&) const = default;
};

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

// The points of one x, in the order added, with what drawing a line through them needs.
struct XGroup {
    double x;
    std::vector<double> ys;
    double minY;
    double maxY;
};

// Points added one after another at one y with x one step apart:
// (x0 + k * dx, y) for k = 0 .. count - 1, in that order.
struct PointRun {
    double x0;
    double dx;
    double y;
    std::size_t count;
    double X(std::size_t k) const { return x0 + static_cast<double>(k) * dx; }
};

enum class SeriesKind { Line, Point };

// A chart series: points kept in ascending x, a point placed after the points of equal x
// already held. A line series files each point under its x at once (appending when x is
// not below the last x, which is how playback adds them), so that drawing finds the
// visible points by binary search however long the run. A point series is drawn without
// regard to order, so it keeps the order added, as runs of evenly spaced points, and builds
// the ascending order only when someone reads it: a track band of 200,001 points arriving
// in falling x is one run, stored and drawn at the cost of the pixels it covers.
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
    const std::vector<ChartPoint>& Arrival() const;
    // A point series' points in the order added, as runs, for drawing.
    const std::vector<PointRun>& Runs() const { return runs_; }
    // A line series' points grouped by x, ascending.
    const std::vector<XGroup>& Groups() const { return groups_; }

    double MinX() const { return minX_; }
    double MaxX() const { return maxX_; }

    SeriesLook Look;

  private:
    SeriesKind kind_;
    std::size_t count_ = 0;
    std::vector<XGroup> groups_;
    std::vector<PointRun> runs_;
    mutable std::vector<ChartPoint> arrival_;  // runs_ spelt out, when someone asks
    mutable std::vector<ChartPoint> ordered_;
    mutable std::size_t orderedCount_ = 0;  // how many of the points ordered_ holds
    double minX_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
};

}  // namespace smartcar

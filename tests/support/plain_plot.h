#pragma once

// The plain drawing of a plot's lines to check the plot against: every field in view read
// one by one, no summaries. A field meets the pixel columns that its [f, f + 1) overlaps;
// a column is one stroke from the least to the greatest value of the fields meeting it,
// and two neighbouring fields that both have the value are joined where the first one's
// last column lies just left of the second one's first. Each lane is scaled to its own
// values in view.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "overview/value_plot.h"

namespace smartcar::test {

inline QImage PlainPlotLines(const ValuePlot& plot, const RunModel& model, double from, double to) {
    const QRect area = plot.PlotRect();
    const int columns = area.width();
    const double per = (to - from) / columns;
    const auto meets = [&](double f, int c) {
        return f + 1 > from + c * per && f < from + (c + 1) * per;
    };
    // The columns a field meets, first and last; none outside the plot.
    const auto columnsOf = [&](double f) -> std::optional<std::pair<int, int>> {
        int c = std::clamp(static_cast<int>(std::floor((f - from) / per)), 0, columns - 1);
        while (c > 0 && meets(f, c - 1))
            --c;
        while (c < columns - 1 && !meets(f, c))
            ++c;
        if (!meets(f, c))
            return std::nullopt;
        int last = c;
        while (last + 1 < columns && meets(f, last + 1))
            ++last;
        return std::pair(c, last);
    };
    struct Point {
        std::int64_t field;
        double value;
        int first, last;
    };
    const auto& values = plot.Values();
    std::vector<std::vector<Point>> points(values.size());
    const std::vector<QRect> lanes = plot.LaneRects();
    std::vector<std::optional<std::pair<double, double>>> all(lanes.size());
    for (std::int64_t f = static_cast<std::int64_t>(std::floor(from)) - 1;
         f <= static_cast<std::int64_t>(std::ceil(to)); ++f) {
        const auto i = model.IndexOf(static_cast<std::int32_t>(f));
        const auto cols = columnsOf(static_cast<double>(f));
        if (!i || !cols)
            continue;
        for (std::size_t v = 0; v < values.size(); ++v) {
            if (const auto value = values[v].Of(model, *i)) {
                points[v].push_back({f, *value, cols->first, cols->second});
                auto& lane = all[plot.LaneOf(v)];
                lane =
                    lane ? std::pair(std::min(lane->first, *value), std::max(lane->second, *value))
                         : std::pair(*value, *value);
            }
        }
    }
    QImage image(plot.size(), QImage::Format_RGB32);
    image.fill(plot.palette().window().color());
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    for (const QRect& lane : lanes) {
        p.fillRect(lane, Qt::white);
        p.drawRect(lane.adjusted(0, 0, -1, -1));
    }
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        if (!all[k])
            continue;
        const QRect& lane = lanes[k];
        double low = all[k]->first, high = all[k]->second;
        if (low == high) {
            low -= 1;
            high += 1;
        }
        const auto row = [&](double value) {
            return lane.bottom() - 1 -
                   static_cast<int>(
                       std::lround((value - low) / (high - low) * (lane.height() - 3)));
        };
        // The grid behind, where the plot's value axis puts its ticks.
        p.setPen(ValuePlot::GridColour());
        for (const double t : plot.ValueTicks(low, high, lane.height()))
            p.drawLine(lane.left() + 1, row(t), lane.right() - 1, row(t));
        for (std::size_t v = 0; v < values.size(); ++v) {
            if (plot.LaneOf(v) != k)
                continue;
            p.setPen(ValuePlot::ColourOf(v));
            std::map<int, std::pair<double, double>> strokes;
            for (const Point& point : points[v]) {
                for (int c = point.first; c <= point.last; ++c) {
                    auto [at, fresh] = strokes.try_emplace(c, point.value, point.value);
                    at->second = {std::min(at->second.first, point.value),
                                  std::max(at->second.second, point.value)};
                }
            }
            for (const auto& [c, extent] : strokes)
                p.drawLine(area.left() + c, row(extent.second), area.left() + c, row(extent.first));
            for (std::size_t k2 = 1; k2 < points[v].size(); ++k2) {
                const Point& a = points[v][k2 - 1];
                const Point& b = points[v][k2];
                if (b.field == a.field + 1 && b.first == a.last + 1)
                    p.drawLine(area.left() + a.last, row(a.value), area.left() + b.first,
                               row(b.value));
            }
        }
    }
    // The lanes' names are the plot's own words over the lines, not what is checked here.
    plot.PaintLaneNames(p);
    return image;
}

// How many pixels of the plot's area differ between two drawings.
inline int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

}  // namespace smartcar::test

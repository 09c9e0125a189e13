#include "series_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "axis_ticks.h"
#include "gallop.h"
#include "pixel_claims.h"
#include "pixel_lines.h"
#include "shown_markers.h"

namespace smartcar {

namespace {

const QColor kMarkFill(255, 255, 128);

// Of markers drawn one over another, a later one at the same pixel covers an earlier one
// exactly (the same opaque shape), so only the last at each pixel needs drawing, in the
// order of those last ones: the same pixels as drawing them all.
std::vector<QPoint> LastAtEachPixel(const std::vector<QPoint>& centres, const QRect& plot) {
    PixelClaims drawn(plot);
    std::vector<QPoint> kept;
    for (auto at = centres.rbegin(); at != centres.rend(); ++at) {
        if (drawn.Claim(*at))
            kept.push_back(*at);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

}  // namespace

void SeriesPainter::Draw(QPainter& painter, const Series& series, const PlotMapping& map) {
    if (series.Kind() == SeriesKind::Line) {
        DrawLineSeries(painter, series, map);
    } else {
        DrawPointSeries(painter, series, map);
    }
}

void SeriesPainter::DrawPointSeries(QPainter& painter, const Series& series,
                                    const PlotMapping& map) {
    if (series.Look.Pointer == PointerStyle::None)
        return;
    if (series.Look.Pointer == PointerStyle::Rectangle && !series.Look.PointerOutline) {
        DrawBands(painter, series, map);
        return;
    }
    std::vector<QPoint> centres;
    for (const ChartPoint& p : series.Points()) {
        if (map.Inside(p.x, p.y))
            centres.push_back(map.At(p.x, p.y));
    }
    DrawMarkerSet(painter, series.Look, LastAtEachPixel(centres, map.plot));
}

void SeriesPainter::DrawBands(QPainter& painter, const Series& series, const PlotMapping& map) {
    // Filled rectangles of one colour without an outline: what shows is their union, in
    // whatever order they are drawn. So the points are walked in the order added, as runs,
    // one marker per distinct pixel, and a run whose neighbouring points are at most a
    // pixel apart (every column between its ends holds one) becomes one bar.
    const SeriesLook& look = series.Look;
    PixelClaims drawn(map.plot);
    std::vector<QRect> rects;
    const auto marker = [&look](int px, int py, int right) {
        return QRect(QPoint(px - look.HorizSize, py - look.VertSize),
                     QPoint(right + look.HorizSize, py + look.VertSize));
    };
    for (const PointRun& run : series.Runs()) {
        if (run.y < map.ymin || run.y > map.ymax)
            continue;
        const int py = map.Row(run.y);
        // The run's points inside the horizontal range: k from first to last.
        double first = 0;
        double last = static_cast<double>(run.count - 1);
        if (run.dx != 0) {
            const double a = (map.xmin - run.x0) / run.dx;
            const double b = (map.xmax - run.x0) / run.dx;
            first = std::max(first, std::ceil(std::min(a, b)));
            last = std::min(last, std::floor(std::max(a, b)));
            // The division may land a hair off; the range rule itself decides the ends.
            while (first <= last && !map.Inside(run.X(static_cast<std::size_t>(first)), run.y))
                ++first;
            while (last >= first && !map.Inside(run.X(static_cast<std::size_t>(last)), run.y))
                --last;
        } else if (run.x0 < map.xmin || run.x0 > map.xmax) {
            continue;
        }
        if (first > last)
            continue;
        const auto k0 = static_cast<std::size_t>(first);
        const auto k1 = static_cast<std::size_t>(last);
        if (std::abs(run.dx * map.sx) <= 1.0) {
            const int c0 = map.Column(run.X(k0));
            const int c1 = map.Column(run.X(k1));
            rects.push_back(marker(std::min(c0, c1), py, std::max(c0, c1)));
            continue;
        }
        for (std::size_t k = k0; k <= k1; ++k) {
            const QPoint at(map.Column(run.X(k)), py);
            if (drawn.Claim(at))
                rects.push_back(marker(at.x(), py, at.x()));
        }
    }
    if (rects.empty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.Color);
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
}

void SeriesPainter::DrawMarkerSet(QPainter& painter, const SeriesLook& look,
                                  const std::vector<QPoint>& centres) {
    if (look.Pointer == PointerStyle::None || centres.empty())
        return;
    const int h = look.HorizSize;
    const int v = look.VertSize;
    // An outlined rectangle of an opaque colour is its sprite's pixels wherever the painter
    // keeps whole pixels; anywhere else it is drawn in place.
    const bool rectangleSprite =
        look.PointerOutline && look.Color.alpha() == 255 && MovesByWholePixels(painter);
    if (look.Pointer == PointerStyle::Circle || rectangleSprite) {
        const QImage& sprite = MarkerSprite(look);
        for (const QPoint& c : centres)
            painter.drawImage(QPoint(c.x() - h, c.y() - v), sprite);
        return;
    }
    painter.setBrush(look.Color);
    if (!look.PointerOutline) {
        painter.setPen(Qt::NoPen);
        for (const QPoint& c : centres)
            painter.drawRect(QRect(c.x() - h, c.y() - v, 2 * h + 1, 2 * v + 1));
        return;
    }
    // Outlined, one at a time: each marker's outline over the fill of those before it.
    // With the pen, the outline takes the rectangle's last row and column too, so the
    // marker is 2h + 1 by 2v + 1 pixels in all.
    painter.setPen(QPen(Qt::black, 1));
    for (const QPoint& c : centres)
        painter.drawRect(QRect(c.x() - h, c.y() - v, 2 * h, 2 * v));
}

void SeriesPainter::DrawLineSeries(QPainter& painter, const Series& series,
                                   const PlotMapping& map) {
    const LinePoints& line = series.Line();
    const auto& points = line.Stored();
    if (points.empty())
        return;
    if (series.Look.LineVisible) {
        // The points whose column lies in the plot, and all the points of the x next to
        // them on each side: every segment of the whole line that reaches the plot starts
        // or ends among them.
        const auto column = [&map](const ChartPoint& p) { return map.Column(p.x); };
        auto first = std::partition_point(points.begin(), points.end(), [&](const ChartPoint& p) {
            return column(p) < map.plot.left();
        });
        auto last = std::partition_point(first, points.end(), [&](const ChartPoint& p) {
            return column(p) <= map.plot.right();
        });
        if (first != points.begin()) {
            --first;
            while (first != points.begin() && std::prev(first)->x == first->x)
                --first;
        }
        if (last != points.end()) {
            ++last;
            while (last != points.end() && last->x == std::prev(last)->x)
                ++last;
        }
        const auto& repeats = line.Repeats();
        const auto firstIndex = static_cast<std::size_t>(first - points.begin());
        auto repeat =
            std::lower_bound(repeats.begin(), repeats.end(), firstIndex,
                             [](const LinePoints::Repeat& r, std::size_t i) { return r.last < i; });
        // M4: the points of one pixel column are all on one vertical, where the segments
        // between them cover exactly the rows from the lowest to the highest; so each
        // column keeps its first, highest, lowest and last point. A repetition adds no
        // height, only its count and where it leaves off.
        std::vector<QPoint> columns;
        int at = 0, entry = 0, exit = 0, top = 0, bottom = 0;
        std::size_t count = 0;
        const auto flush = [&] {
            columns.emplace_back(at, entry);
            if (count > 1) {
                columns.emplace_back(at, top);
                columns.emplace_back(at, bottom);
                columns.emplace_back(at, exit);
            }
        };
        const auto onePoint = [&](std::vector<ChartPoint>::const_iterator p) {
            const int c = column(*p);
            const int row = map.Row(p->y);
            if (count > 0 && c == at) {
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                exit = row;
                ++count;
            } else {
                if (count > 0)
                    flush();
                at = c;
                entry = exit = top = bottom = row;
                count = 1;
            }
            if (repeat != repeats.end() &&
                repeat->last == static_cast<std::size_t>(p - points.begin())) {
                count += repeat->Extra();
                if (repeat->phase > 0)
                    exit = map.Row(line.PassPoint(*repeat, repeat->phase - 1).y);
                ++repeat;
            }
        };
        // A column at a time: its points end where the column does (a few steps, then a
        // search where it holds many). Without a repetition among them, its rows come from
        // the least and greatest y alone, the row being monotonic in y: the same pixels as
        // point by point, without mapping every point of a long run.
        std::ptrdiff_t lastWidth = 0;  // the points of the column before
        for (auto p = first; p != last;) {
            const int c = column(*p);
            auto end = std::next(p);
            for (int steps = 0; end != last && steps < 8 && column(*end) == c; ++steps)
                ++end;
            if (end != last && column(*end) == c) {
                const auto within = [&](const ChartPoint& q) { return column(q) <= c; };
                end = lastWidth > 8 && last - p > lastWidth
                          ? GallopFrom(end, last, p + lastWidth, within)
                          : GallopForward(end, last, within);
            }
            lastWidth = end - p;
            const auto endIndex = static_cast<std::size_t>(end - points.begin());
            const bool repeated = repeat != repeats.end() && repeat->last < endIndex;
            if (repeated || (count > 0 && c == at)) {
                for (; p != end; ++p)
                    onePoint(p);
                continue;
            }
            const auto [low, high] =
                line.StoredYExtent(static_cast<std::size_t>(p - points.begin()), endIndex);
            if (count > 0)
                flush();
            at = c;
            entry = map.Row(p->y);
            exit = map.Row(std::prev(end)->y);
            top = map.Row(high);
            bottom = map.Row(low);
            count = static_cast<std::size_t>(end - p);
            p = end;
        }
        if (count > 0)
            flush();
        // Segment by segment, each with both of its end pixels: a polyline's joins leave out
        // pixels depending on the turns before them, which a reduction would change.
        std::vector<QLine> segments;
        segments.reserve(columns.size());
        for (std::size_t i = 1; i < columns.size(); ++i)
            segments.emplace_back(columns[i - 1], columns[i]);
        painter.setPen(QPen(series.Look.Color, 1));
        painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
    if (series.Look.Pointer != PointerStyle::None || series.Look.MarksVisible)
        DrawMarkers(painter, series, map);
}

void SeriesPainter::DrawMarkers(QPainter& painter, const Series& series, const PlotMapping& map) {
    const bool withMarks = series.Look.MarksVisible;
    const ShownMarkers shown = ShownMarkersOf(series.Line(), map, withMarks);
    DrawMarkerSet(painter, series.Look, shown.markers);
    if (!withMarks)
        return;
    // Marks sit centred above their point, lower edge on it, and may leave the plot.
    painter.save();
    painter.setClipping(false);
    painter.setPen(Qt::black);
    painter.setBrush(kMarkFill);
    const QFontMetrics fm = painter.fontMetrics();
    for (const MarkAt& mark : shown.marks) {
        const int w = fm.horizontalAdvance(mark.text) + 4;
        const int h = fm.height() + 2;
        const QRect box(mark.at.x() - w / 2, mark.at.y() - h, w, h);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, mark.text);
    }
    painter.restore();
}

const QImage& SeriesPainter::MarkerSprite(const SeriesLook& look) {
    // Drawn once without antialiasing, so every pixel is either the marker's or clear: a
    // marker copied over itself, or over an equal one, changes nothing. An outlined
    // rectangle covers its whole sprite, so a copy is the marker drawn in place.
    const QSize size(2 * look.HorizSize + 1, 2 * look.VertSize + 1);
    if (sprite_.size() != size || spriteLook_.Color != look.Color ||
        spriteLook_.Pointer != look.Pointer || spriteLook_.PointerOutline != look.PointerOutline) {
        sprite_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        sprite_.fill(Qt::transparent);
        QPainter p(&sprite_);
        p.setBrush(look.Color);
        p.setPen(look.PointerOutline ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
        const QRect shape(0, 0, 2 * look.HorizSize, 2 * look.VertSize);
        if (look.Pointer == PointerStyle::Circle) {
            p.drawEllipse(shape);
        } else {
            p.drawRect(shape);
        }
        spriteLook_ = look;
    }
    return sprite_;
}

}  // namespace smartcar

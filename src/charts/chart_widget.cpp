#include "chart_widget.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;
constexpr int kDragThreshold = 4;
const QColor kMarkFill(255, 255, 128);

// A tick step of 1, 2 or 5 times a power of ten that leaves room for the labels.
double NiceStep(double span, double pixels, double labelPixels) {
    if (span <= 0 || pixels <= 0)
        return 1;
    const double wanted = span * std::max(labelPixels, 1.0) / pixels;
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= wanted)
            return factor * power;
    }
    return 10 * power;
}

// Marks a pixel of the plot as drawn; true the first time.
class Occupancy {
  public:
    Occupancy(int width, int height)
        : width_(std::max(width, 0)),
          height_(std::max(height, 0)),
          bits_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}
    bool Claim(int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return false;
        auto cell = bits_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x;
        if (*cell)
            return false;
        *cell = true;
        return true;
    }

  private:
    int width_;
    int height_;
    std::vector<bool> bits_;
};

// A marker reaching HorizSize pixels left and right of its point and VertSize above and below.
QRect MarkerRect(const SeriesLook& look, int px, int py) {
    return {px - look.HorizSize, py - look.VertSize, 2 * look.HorizSize + 1, 2 * look.VertSize + 1};
}

}  // namespace

QString FormatAxisNumber(double value) {
    QLocale locale = QLocale::system();
    // The pattern always groups thousands; the C locale omits its separator by default.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

struct ChartWidget::Mapping {
    QRectF plot;
    double xmin, xmax, ymin, ymax;
    double left, sx, bottom, sy;  // pixel = left + (x - xmin) * sx; bottom - (y - ymin) * sy
    double PixelX(double x) const { return left + (x - xmin) * sx; }
    double PixelY(double y) const { return bottom - (y - ymin) * sy; }
};

ChartWidget::ChartWidget(const QString& title, double marginLeftRight, double marginTopBottom,
                         Axis bottomAxis, Axis leftAxis, QWidget* parent)
    : QWidget(parent),
      Title(title),
      MarginLeft(marginLeftRight),
      MarginRight(marginLeftRight),
      MarginTop(marginTopBottom),
      MarginBottom(marginTopBottom),
      BottomAxis(bottomAxis),
      LeftAxis(leftAxis) {}

Series& ChartWidget::AddSeries(SeriesKind kind, const SeriesLook& look) {
    series_.push_back(std::make_unique<Series>(kind, look));
    return *series_.back();
}

void ChartWidget::ApplyAutomaticRanges() {
    bool any = false;
    double low = 0;
    double high = 0;
    for (const auto& s : series_) {
        if (s->Count() == 0)
            continue;
        low = any ? std::min(low, s->MinX()) : s->MinX();
        high = any ? std::max(high, s->MaxX()) : s->MaxX();
        any = true;
    }
    BottomAxis.ApplyAutomaticRange(any, low, high);
}

QRect ChartWidget::PlotArea() const {
    const QFontMetrics fm = fontMetrics();
    const int left = static_cast<int>(width() * MarginLeft / 100.0) +
                     fm.horizontalAdvance(QStringLiteral("-99,999")) + kTickLength + kLabelGap;
    const int top = static_cast<int>(height() * MarginTop / 100.0) + fm.height() + 4;
    const int right = width() - 1 - static_cast<int>(width() * MarginRight / 100.0);
    const int bottom = height() - 1 - static_cast<int>(height() * MarginBottom / 100.0) -
                       fm.height() - kTickLength - kLabelGap;
    return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
}

ChartWidget::Mapping ChartWidget::MakeMapping(const QRect& plot) const {
    Mapping m{};
    m.plot = plot;
    m.xmin = BottomAxis.Minimum();
    m.xmax = BottomAxis.Maximum();
    m.ymin = LeftAxis.Minimum();
    m.ymax = LeftAxis.Maximum();
    // An automatic axis leaves room at both ends so that end markers show whole.
    double inset = 0;
    if (BottomAxis.Automatic()) {
        for (const auto& s : series_) {
            if (s->Look.InflateMargins && s->Look.Pointer != PointerStyle::None) {
                inset = std::max(inset, static_cast<double>(s->Look.HorizSize + 1));
            }
        }
    }
    const double width = std::max(1.0, plot.width() - 2 * inset);
    m.left = plot.left() + inset;
    m.sx = width / (m.xmax > m.xmin ? m.xmax - m.xmin : 1.0);
    m.bottom = plot.bottom();
    m.sy = plot.height() / (m.ymax > m.ymin ? m.ymax - m.ymin : 1.0);
    return m;
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter);
}

void ChartWidget::Render(QPainter& painter) {
    ApplyAutomaticRanges();
    const QRect plot = PlotArea();
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QStaticText& title = Label(Title);
    painter.drawStaticText(QPointF((width() - title.size().width()) / 2,
                                   static_cast<int>(height() * MarginTop / 100.0)),
                           title);
    DrawAxes(painter, plot);

    const Mapping map = MakeMapping(plot);
    painter.save();
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    for (const auto& s : series_) {
        if (s->Kind() == SeriesKind::Line) {
            DrawLineSeries(painter, *s, map);
        } else {
            DrawPointSeries(painter, *s, map);
        }
    }
    painter.restore();
    if (dragButton_ == Qt::LeftButton) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(dragStart_, dragNow_).normalized());
    }
}

void ChartWidget::DrawAxes(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm = painter.fontMetrics();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    const Mapping m = MakeMapping(plot);

    const double xspan = m.xmax - m.xmin;
    const double xstep = NiceStep(
        xspan, plot.width(),
        fm.horizontalAdvance(FormatAxisNumber(std::max(std::abs(m.xmin), std::abs(m.xmax)))) + 12);
    if (xspan >= 0) {
        for (double v = std::ceil(m.xmin / xstep) * xstep; v <= m.xmax + xstep * 1e-9; v += xstep) {
            const int px = static_cast<int>(std::lround(m.PixelX(v)));
            painter.drawLine(px, plot.bottom(), px, plot.bottom() + kTickLength);
            const QStaticText& label = Label(FormatAxisNumber(v));
            painter.drawStaticText(
                QPointF(px - label.size().width() / 2, plot.bottom() + kTickLength + kLabelGap),
                label);
            if (xspan == 0)
                break;
        }
    }
    const double yspan = m.ymax - m.ymin;
    const double ystep = NiceStep(yspan, plot.height(), fm.height() + 4);
    if (yspan >= 0) {
        for (double v = std::ceil(m.ymin / ystep) * ystep; v <= m.ymax + ystep * 1e-9; v += ystep) {
            const int py = static_cast<int>(std::lround(m.PixelY(v)));
            painter.drawLine(plot.left() - kTickLength, py, plot.left(), py);
            const QStaticText& label = Label(FormatAxisNumber(v));
            painter.drawStaticText(
                QPointF(plot.left() - kTickLength - kLabelGap - label.size().width(),
                        py - fm.height() / 2.0),
                label);
            if (yspan == 0)
                break;
        }
    }
}

void ChartWidget::DrawPointSeries(QPainter& painter, const Series& series,
                                  const Mapping& map) const {
    // One marker per distinct pixel: the cost follows the pixels the points cover, with one
    // painter call for all markers, however many points share a pixel.
    const QRect plot = map.plot.toRect();
    Occupancy drawn(plot.width() + 1, plot.height() + 1);
    std::vector<QRect> markers;
    const auto claim = [&](long px, int py) {
        if (!drawn.Claim(static_cast<int>(px) - plot.left(), py - plot.top()))
            return;
        markers.push_back(MarkerRect(series.Look, static_cast<int>(px), py));
    };
    for (const PointRun& run : series.Runs()) {
        if (run.y < map.ymin || run.y > map.ymax)
            continue;
        const int py = static_cast<int>(std::lround(map.PixelY(run.y)));
        // The run's points inside the horizontal range: k from first to last.
        double first = 0;
        double last = static_cast<double>(run.count - 1);
        if (run.dx != 0) {
            const double a = (map.xmin - run.x0) / run.dx;
            const double b = (map.xmax - run.x0) / run.dx;
            first = std::max(first, std::ceil(std::min(a, b)));
            last = std::min(last, std::floor(std::max(a, b)));
        } else if (run.x0 < map.xmin || run.x0 > map.xmax) {
            continue;
        }
        if (first > last)
            continue;
        const auto k0 = static_cast<std::size_t>(first);
        const auto k1 = static_cast<std::size_t>(last);
        if (std::abs(run.dx * map.sx) <= 1.0) {
            // Neighbouring points are at most a pixel apart, so every column between the
            // run's visible ends holds one: walk the columns, not the points.
            const long c0 = std::lround(map.PixelX(run.X(k0)));
            const long c1 = std::lround(map.PixelX(run.X(k1)));
            if (!series.Look.PointerOutline) {
                // Without an outline the markers of neighbouring columns merge into one
                // filled bar, which is drawn as that bar.
                const int left = static_cast<int>(std::min(c0, c1)) - series.Look.HorizSize;
                const int right = static_cast<int>(std::max(c0, c1)) + series.Look.HorizSize;
                markers.emplace_back(left, py - series.Look.VertSize, right - left + 1,
                                     2 * series.Look.VertSize + 1);
                continue;
            }
            for (long c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
                claim(c, py);
        } else {
            for (std::size_t k = k0; k <= k1; ++k)
                claim(std::lround(map.PixelX(run.X(k))), py);
        }
    }
    DrawMarkerSet(painter, series.Look, markers);
}

void ChartWidget::DrawMarkerSet(QPainter& painter, const SeriesLook& look,
                                const std::vector<QRect>& markers) const {
    if (look.Pointer == PointerStyle::None || markers.empty())
        return;
    painter.setBrush(look.Color);
    painter.setPen(look.PointerOutline ? QPen(Qt::black) : QPen(Qt::NoPen));
    if (look.Pointer == PointerStyle::Rectangle) {
        painter.drawRects(markers.data(), static_cast<int>(markers.size()));
    } else {
        // One antialiased circle drawn once, then copied to every marker.
        const QImage& sprite = CircleSprite(look);
        for (const QRect& r : markers)
            painter.drawImage(r.topLeft(), sprite);
    }
}

void ChartWidget::DrawLineSeries(QPainter& painter, const Series& series,
                                 const Mapping& map) const {
    const auto& groups = series.Groups();
    if (groups.empty())
        return;
    // The visible groups and one neighbour on each side, so lines run out to the edge.
    const auto byX = [](const XGroup& g, double x) { return g.x < x; };
    auto first = std::lower_bound(groups.begin(), groups.end(), map.xmin, byX);
    auto last = std::upper_bound(groups.begin(), groups.end(), map.xmax,
                                 [](double x, const XGroup& g) { return x < g.x; });
    if (first != groups.begin())
        --first;
    if (last != groups.end())
        ++last;

    if (series.Look.LineVisible) {
        // M4: each pixel column is reduced to its first, lowest, highest and last point,
        // which draws the same pixels as the whole line at 1-pixel width.
        std::vector<QPointF> line;
        long column = 0;
        bool open = false;
        double columnX = 0, entry = 0, exit = 0, top = 0, bottom = 0;  // pixels
        const auto flush = [&] {
            line.emplace_back(columnX, entry);
            if (top != entry || bottom != entry || exit != entry) {
                line.emplace_back(columnX, top);
                line.emplace_back(columnX, bottom);
                line.emplace_back(columnX, exit);
            }
        };
        for (auto g = first; g != last; ++g) {
            const double px = map.PixelX(g->x);
            const long c = std::lround(std::clamp(px, -1e9, 1e9));
            const double groupTop = map.PixelY(g->maxY);
            const double groupBottom = map.PixelY(g->minY);
            if (open && c == column) {
                top = std::min(top, groupTop);
                bottom = std::max(bottom, groupBottom);
                exit = map.PixelY(g->ys.back());
                continue;
            }
            if (open)
                flush();
            open = true;
            column = c;
            columnX = px;
            entry = map.PixelY(g->ys.front());
            exit = map.PixelY(g->ys.back());
            top = groupTop;
            bottom = groupBottom;
        }
        if (open)
            flush();
        painter.setPen(QPen(series.Look.Color, 1));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
    if (series.Look.Pointer != PointerStyle::None || series.Look.MarksVisible) {
        DrawMarkers(painter, series, map);
    }
}

void ChartWidget::DrawMarkers(QPainter& painter, const Series& series, const Mapping& map) const {
    const auto& groups = series.Groups();
    const auto byX = [](const XGroup& g, double x) { return g.x < x; };
    const auto first = std::lower_bound(groups.begin(), groups.end(), map.xmin, byX);
    const QRect plot = map.plot.toRect();
    Occupancy drawn(plot.width() + 1, plot.height() + 1);
    std::vector<QRect> markers;
    std::vector<std::pair<QPoint, double>> marks;
    for (auto g = first; g != groups.end() && g->x <= map.xmax; ++g) {
        const int px = static_cast<int>(std::lround(map.PixelX(g->x)));
        for (double y : g->ys) {
            if (y < map.ymin || y > map.ymax)
                continue;
            const int py = static_cast<int>(std::lround(map.PixelY(y)));
            if (!drawn.Claim(px - plot.left(), py - plot.top()))
                continue;
            markers.push_back(MarkerRect(series.Look, px, py));
            if (series.Look.MarksVisible)
                marks.emplace_back(QPoint(px, py), g->x);
        }
    }
    DrawMarkerSet(painter, series.Look, markers);
    if (marks.empty())
        return;
    // Marks sit centred above their point, lower edge on it, and may leave the plot.
    painter.save();
    painter.setClipping(false);
    painter.setPen(Qt::black);
    painter.setBrush(kMarkFill);
    const QFontMetrics fm = painter.fontMetrics();
    for (const auto& [at, x] : marks) {
        const QString text = FormatAxisNumber(x);
        const int w = fm.horizontalAdvance(text) + 4;
        const int h = fm.height() + 2;
        const QRect box(at.x() - w / 2, at.y() - h, w, h);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

const QStaticText& ChartWidget::Label(const QString& text) const {
    // Labels repeat from paint to paint; their laid-out glyphs are kept, not redone.
    auto found = labels_.find(text);
    if (found == labels_.end()) {
        if (labels_.size() > 512)
            labels_.clear();
        QStaticText label(text);
        label.setTextFormat(Qt::PlainText);
        label.prepare(QTransform(), font());
        found = labels_.insert(text, label);
    }
    return found.value();
}

const QImage& ChartWidget::CircleSprite(const SeriesLook& look) const {
    const QSize size(2 * look.HorizSize + 1, 2 * look.VertSize + 1);
    if (sprite_.size() != size || spriteColor_ != look.Color) {
        sprite_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        sprite_.fill(Qt::transparent);
        QPainter p(&sprite_);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(look.Color);
        p.setPen(look.PointerOutline ? QPen(Qt::black) : QPen(Qt::NoPen));
        p.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
        spriteColor_ = look.Color;
    }
    return sprite_;
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    dragButton_ = event->button();
    dragStart_ = dragNow_ = event->position().toPoint();
    dragMinX_ = BottomAxis.Minimum();
    dragMaxX_ = BottomAxis.Maximum();
    dragMinY_ = LeftAxis.Minimum();
    dragMaxY_ = LeftAxis.Maximum();
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    dragNow_ = event->position().toPoint();
    if (dragButton_ == Qt::RightButton) {
        // Scrolling moves both axes by the distance dragged, in axis units.
        const QRect plot = PlotArea();
        const double dx =
            (dragNow_.x() - dragStart_.x()) * (dragMaxX_ - dragMinX_) / std::max(1, plot.width());
        const double dy =
            (dragNow_.y() - dragStart_.y()) * (dragMaxY_ - dragMinY_) / std::max(1, plot.height());
        BottomAxis.SetUserRange(dragMinX_ - dx, dragMaxX_ - dx);
        LeftAxis.SetUserRange(dragMinY_ + dy, dragMaxY_ + dy);
    }
    update();
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = dragButton_;
    dragButton_ = Qt::NoButton;
    dragNow_ = event->position().toPoint();
    const QPoint moved = dragNow_ - dragStart_;
    if (button == Qt::LeftButton && moved.x() > kDragThreshold && moved.y() > kDragThreshold) {
        // A rectangle dragged to the lower right zooms into it.
        const Mapping m = MakeMapping(PlotArea());
        const auto toX = [&](int px) { return m.xmin + (px - m.left) / m.sx; };
        const auto toY = [&](int py) { return m.ymin + (m.bottom - py) / m.sy; };
        BottomAxis.SetUserRange(toX(dragStart_.x()), toX(dragNow_.x()));
        LeftAxis.SetUserRange(toY(dragNow_.y()), toY(dragStart_.y()));
    } else if (button == Qt::LeftButton && moved.x() < -kDragThreshold) {
        // Dragged to the left: undo the zoom, as a chart user expects.
        BottomAxis.RestoreProgramRange();
        LeftAxis.RestoreProgramRange();
    }
    update();
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent*) {
    BottomAxis.RestoreProgramRange();
    LeftAxis.RestoreProgramRange();
    update();
}

}  // namespace smartcar

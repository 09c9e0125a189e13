/*
 * Draws the chart and passes mouse input on to the zoom, which changes the two axes held here by
 * reference. Each drawing settles the automatic range first, then derives the plot rectangle and
 * one mapping from values to pixels that ticks and series share. Mouse handlers only change ranges
 * and schedule a repaint; the new ranges show at the next paint. Tick positions and laid-out
 * labels are kept between paints in mutable members, filled by const methods while drawing.
 */
#include "chart_widget.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <algorithm>

#include "axis_ticks.h"
#include "controls/picture_menu.h"
#include "pixel_lines.h"

namespace smartcar {

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;

}  // namespace

// zoom_ binds to the members BottomAxis and LeftAxis, not to the parameters, so they must stay
// declared before it.
ChartWidget::ChartWidget(const QString& title, double marginLeftRight, double marginTopBottom,
                         Axis bottomAxis, Axis leftAxis, QWidget* parent)
    : QWidget(parent),
      Title(title),
      MarginLeft(marginLeftRight),
      MarginRight(marginLeftRight),
      MarginTop(marginTopBottom),
      MarginBottom(marginTopBottom),
      BottomAxis(bottomAxis),
      LeftAxis(leftAxis),
      zoom_(BottomAxis, LeftAxis) {}

// Each series has its own allocation, so the returned reference stays valid when series_ grows.
Series& ChartWidget::AddSeries(SeriesKind kind, const SeriesLook& look) {
    series_.push_back(std::make_unique<Series>(kind, look));
    return *series_.back();
}

// The first series with points seeds the range, so the initial zeros never enter it: x from 5 to 9
// and from 7 to 12 give 5 to 12, not 0 to 12. With no points at all the axis is told so through
// `any`.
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
    // Room for a fixed sample label, whatever the real labels are, keeps the plot from shifting
    // sideways as the range changes.
    const int left = static_cast<int>(width() * MarginLeft / 100.0) +
                     fm.horizontalAdvance(QStringLiteral("-99,999")) + kTickLength + kLabelGap;
    const int top = static_cast<int>(height() * MarginTop / 100.0) + fm.height() + 4;
    const int right = width() - 1 - static_cast<int>(width() * MarginRight / 100.0);
    const int bottom = height() - 1 - static_cast<int>(height() * MarginBottom / 100.0) -
                       fm.height() - kTickLength - kLabelGap;
    // Both corners belong to a QRect, so a widget too small for its margins still gets a plot one
    // pixel wide and high.
    return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
}

PlotMapping ChartWidget::MakeMapping(const QRect& plot) const {
    // An automatic axis leaves room at both ends so that end markers show whole.
    double inset = 0;
    if (BottomAxis.Automatic()) {
        for (const auto& s : series_) {
            if (s->Look.InflateMargins && s->Look.Pointer != PointerStyle::None) {
                // The widest marker among the series decides for both ends: a HorizSize of 4
                // insets by 5 pixels.
                inset = std::max(inset, static_cast<double>(s->Look.HorizSize + 1));
            }
        }
    }
    return PlotMapping::Of(plot, BottomAxis.Minimum(), BottomAxis.Maximum(), LeftAxis.Minimum(),
                           LeftAxis.Maximum(), inset);
}

QPoint ChartWidget::PixelOf(double x, double y) const {
    return MakeMapping(PlotArea()).At(x, y);
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter);
}

void ChartWidget::Render(QPainter& painter) {
    // Must come before any mapping is made, since tick values and point positions both read the
    // axis ranges.
    ApplyAutomaticRanges();
    const QRect plot = PlotArea();
    painter.setPen(Qt::black);
    DrawOutline(painter, rect().adjusted(0, 0, -1, -1));
    const QStaticText& title = Label(Title);
    painter.drawStaticText(QPointF((width() - title.size().width()) / 2,
                                   static_cast<int>(height() * MarginTop / 100.0)),
                           title);
    DrawAxes(painter, plot);

    const PlotMapping map = MakeMapping(plot);
    painter.save();
    painter.setClipRect(plot);
    for (const auto& s : series_)
        painter_.Draw(painter, *s, map);
    // Lifts the clip again, so the drag rectangle below can reach outside the plot.
    painter.restore();
    if (zoom_.Dragging()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(zoom_.DragRect());
    }
}

void ChartWidget::DrawAxes(QPainter& painter, const QRect& plot) const {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    DrawOutline(painter, plot.adjusted(0, 0, -1, -1));
    for (const AxisTick& tick : Ticks(painter, plot)) {
        DrawAxisParallelLine(painter, tick.line);
        painter.drawStaticText(tick.labelAt, tick.label);
    }
}

const std::vector<ChartWidget::AxisTick>& ChartWidget::Ticks(const QPainter& painter,
                                                             const QRect& plot) const {
    // The ticks and their labels only change with the ranges, the size, the fonts or the
    // number format, and most paints change none of them.
    const PlotMapping m = MakeMapping(plot);
    const QPaintDevice* device = painter.device();
    // Both fonts count: the painter's measures the room for ticks, the widget's lays out the
    // labels. The resolution differs between a screen and a snapshot image, and the locale decides
    // the separators in the text.
    TickKey key{plot,
                m.xmin,
                m.xmax,
                m.ymin,
                m.ymax,
                m.left,
                m.sx,
                painter.font(),
                font(),
                device->logicalDpiX(),
                device->logicalDpiY(),
                QLocale::system()};
    if (tickKey_ && *tickKey_ == key)
        return ticks_;
    ticks_.clear();
    const QFontMetrics fm = painter.fontMetrics();
    for (const double v : BottomAxisTicks(m, fm).values) {
        const int px = m.Column(v);
        const QStaticText& label = Label(FormatAxisNumber(v));
        // The tick takes its own copy of the label, because the next Label call may empty or
        // rearrange the table that the reference points into.
        ticks_.push_back(
            {QLine(px, plot.bottom(), px, plot.bottom() + kTickLength),
             QPointF(px - label.size().width() / 2, plot.bottom() + kTickLength + kLabelGap),
             label});
    }
    for (const double v : LeftAxisTicks(m, fm).values) {
        const int py = m.Row(v);
        const QStaticText& label = Label(FormatAxisNumber(v));
        // Left labels end at the same column beside their ticks and are centred on them in height.
        ticks_.push_back({QLine(plot.left() - kTickLength, py, plot.left(), py),
                          QPointF(plot.left() - kTickLength - kLabelGap - label.size().width(),
                                  py - fm.height() / 2.0),
                          label});
    }
    tickKey_ = std::move(key);
    return ticks_;
}

const QStaticText& ChartWidget::Label(const QString& text) const {
    // Labels repeat from paint to paint; their laid-out glyphs are kept, not redone.
    auto found = labels_.find(text);
    if (found == labels_.end()) {
        // Zooming keeps producing new numbers, so the table is emptied once it holds more than 512
        // texts. This happens before the insertion, so the label returned survives, but references
        // from earlier calls do not.
        if (labels_.size() > 512)
            labels_.clear();
        QStaticText label(text);
        label.setTextFormat(Qt::PlainText);
        label.prepare(QTransform(), font());
        found = labels_.insert(text, label);
    }
    return found.value();
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    // Nothing is repainted yet; the press only records where a drag would start and the ranges it
    // starts from.
    zoom_.Press(event->button(), event->position().toPoint());
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    if (zoom_.Move(event->position().toPoint(), PlotArea()))
        update();
}

QImage ChartWidget::Snapshot(qreal pixelRatio) {
    // The image has more pixels but the same logical size: a widget of 300 by 200 at ratio 2 gives
    // 600 by 400 pixels, while Render still lays out in 300 by 200.
    QImage image(size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels and Render paints no background, so the fill is needed.
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    // A painter on an image does not start with the widget's font, which PlotArea measures with.
    painter.setFont(font());
    Render(painter);
    return image;
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    // RightClick must be asked before Release, which forgets the button. The empty mapping is
    // enough here, as Release reads it for the left button only.
    if (event->button() == Qt::RightButton && zoom_.RightClick(event->position().toPoint())) {
        // A right click without a drag: save or copy the chart; a right drag still scrolls.
        zoom_.Release(event->position().toPoint(), {});
        MakePictureMenu(
            this, [this](qreal ratio) { return Snapshot(ratio); }, true)
            ->popup(event->globalPosition().toPoint());
        return;
    }
    // The mapping is made before the call, so the corners are read in the ranges the user saw
    // while dragging.
    zoom_.Release(event->position().toPoint(), MakeMapping(PlotArea()));
    update();
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt sends this in place of the second press, so the zoom holds no button and the release that
    // follows changes no range.
    zoom_.GoBack();
    update();
}

}  // namespace smartcar

#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QLocale>
#include <QStaticText>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "axis.h"
#include "axis_ticks.h"
#include "chart_zoom.h"
#include "plot_mapping.h"
#include "series.h"
#include "series_painter.h"

namespace smartcar {

// A two-dimensional chart with a title, no legend, margins in per cent, an unfilled plot
// area in a thin black frame and a single-line border. Changes only schedule a repaint; the
// chart is drawn once per paint, and its cost follows the pixels drawn, not the points.
//
// What it draws is defined by the plain way: every series in turn, a line series as the
// segments between its consecutive points in stored order (each segment drawn whole, end
// pixels included), then its markers point by point, then its
// marks (not clipped); a point series' markers point by point in ascending x; each point
// at PixelOf, markers and marks only for points inside both axis ranges, lines and
// markers clipped to the plot. The fast paths give exactly those pixels.
class ChartWidget : public QWidget {
    Q_OBJECT
  public:
    ChartWidget(const QString& title, double marginLeftRight, double marginTopBottom,
                Axis bottomAxis, Axis leftAxis, QWidget* parent = nullptr);

    Series& AddSeries(SeriesKind kind, const SeriesLook& look);
    const std::vector<std::unique_ptr<Series>>& AllSeries() const { return series_; }

    // Takes the automatic range, if any, as a drawing does; paint calls it first.
    void ApplyAutomaticRanges();
    // Where the points go at the chart's current size; the frame is its outline, the axis
    // minimum on its bottom row and left column, the maximum on its top row and right one.
    QRect PlotArea() const;
    // The pixel of a point with the axes as they stand (after ApplyAutomaticRanges).
    QPoint PixelOf(double x, double y) const;
    // Draws the chart as paint does, for tests and for benchmarks.
    void Render(QPainter& painter);
    // The chart as shown, at a pixel ratio (1 for the screen's pixels, 2 for print).
    QImage Snapshot(qreal pixelRatio);

    QString Title;
    double MarginLeft, MarginRight, MarginTop, MarginBottom;
    Axis BottomAxis;
    Axis LeftAxis;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    struct AxisTick {
        QLine line;
        QPointF labelAt;
        QStaticText label;
    };
    struct TickKey {
        QRect plot;
        double xmin, xmax, ymin, ymax, left, sx;
        QFont painterFont, labelFont;
        int dpiX, dpiY;
        QLocale locale;
        bool operator==(const TickKey&) const = default;
    };
    const std::vector<AxisTick>& Ticks(const QPainter& painter, const QRect& plot) const;
    PlotMapping MakeMapping(const QRect& plot) const;
    void DrawAxes(QPainter& painter, const QRect& plot) const;
    const QStaticText& Label(const QString& text) const;

    std::vector<std::unique_ptr<Series>> series_;
    mutable QHash<QString, QStaticText> labels_;
    mutable std::optional<TickKey> tickKey_;
    mutable std::vector<AxisTick> ticks_;
    SeriesPainter painter_;
    ChartZoom zoom_;
};

}  // namespace smartcar

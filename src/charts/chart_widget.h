#pragma once

#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QWidget>
#include <memory>
#include <vector>

#include "axis.h"
#include "series.h"

namespace smartcar {

// "#,##0.###": the system's thousands separator, up to three decimals, none when whole.
QString FormatAxisNumber(double value);

// A two-dimensional chart with a title, no legend, margins in per cent, an unfilled plot
// area in a thin black frame and a single-line border. Changes only schedule a repaint; the
// chart is drawn once per paint, and its cost follows the pixels drawn, not the points.
class ChartWidget : public QWidget {
    Q_OBJECT
  public:
    ChartWidget(const QString& title, double marginLeftRight, double marginTopBottom,
                Axis bottomAxis, Axis leftAxis, QWidget* parent = nullptr);

    Series& AddSeries(SeriesKind kind, const SeriesLook& look);

    // Takes the automatic range, if any, as a drawing does; paint calls it first.
    void ApplyAutomaticRanges();
    // Where the points go at the chart's current size.
    QRect PlotArea() const;
    // Draws the chart as paint does, for tests and for benchmarks.
    void Render(QPainter& painter);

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
    struct Mapping;
    Mapping MakeMapping(const QRect& plot) const;
    void DrawAxes(QPainter& painter, const QRect& plot) const;
    void DrawPointSeries(QPainter& painter, const Series& series, const Mapping& map) const;
    void DrawLineSeries(QPainter& painter, const Series& series, const Mapping& map) const;
    void DrawMarkers(QPainter& painter, const Series& series, const Mapping& map) const;
    void DrawMarkerSet(QPainter& painter, const SeriesLook& look,
                       const std::vector<QRect>& markers) const;
    const QStaticText& Label(const QString& text) const;
    const QImage& CircleSprite(const SeriesLook& look) const;

    std::vector<std::unique_ptr<Series>> series_;
    mutable QHash<QString, QStaticText> labels_;
    mutable QImage sprite_;
    mutable QColor spriteColor_;
    QPoint dragStart_;
    QPoint dragNow_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    double dragMinX_ = 0, dragMaxX_ = 0, dragMinY_ = 0, dragMaxY_ = 0;
};

}  // namespace smartcar

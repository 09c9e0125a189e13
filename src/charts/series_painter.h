#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <vector>

#include "plot_mapping.h"
#include "series.h"

namespace smartcar {

// Draws a series on a plot the fast way, with exactly the pixels of the plain way the chart
// defines (every segment whole, every marker and mark in turn): a line series by the
// highest, lowest, first and last point of each pixel column; markers only the last at each
// pixel; filled rectangles without an outline as the bars of their runs; markers copied from
// a sprite where that gives the same pixels. Keeps the sprite of the last look it drew.
class SeriesPainter {
  public:
    void Draw(QPainter& painter, const Series& series, const PlotMapping& map);

  private:
    void DrawPointSeries(QPainter& painter, const Series& series, const PlotMapping& map);
    void DrawBands(QPainter& painter, const Series& series, const PlotMapping& map);
    void DrawLineSeries(QPainter& painter, const Series& series, const PlotMapping& map);
    void DrawMarkers(QPainter& painter, const Series& series, const PlotMapping& map);
    void DrawMarkerSet(QPainter& painter, const SeriesLook& look,
                       const std::vector<QPoint>& centres);
    const QImage& MarkerSprite(const SeriesLook& look);

    QImage sprite_;
    SeriesLook spriteLook_;
};

}  // namespace smartcar

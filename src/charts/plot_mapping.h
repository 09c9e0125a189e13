#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace smartcar {

// Where values go on a plot at its current size, and back: the one mapping that drawing,
// the ticks and the mouse zoom share. The ends of the ranges lie on the frame's first and
// last rows and columns; an automatic bottom axis may leave an inset at both ends so that
// end markers show whole.
struct PlotMapping {
    QRect plot;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double left = 0, sx = 1, bottom = 0,
           sy = 1;  // pixel = left + (x - xmin) * sx; bottom - (y - ymin) * sy

    // Points this far outside the plot are drawn as if here; no line from them can reach it.
    static constexpr double kFarPixels = 1e6;
    static int Pixel(double value) {
        // floor(v + 0.5) by truncation: within the clamp an int holds it, and a line of a
        // million points maps every one of them (floor is a library call on a baseline x86).
        const double v = std::clamp(value, -kFarPixels, kFarPixels) + 0.5;
        const int truncated = static_cast<int>(v);
        return truncated - (v < truncated ? 1 : 0);
    }

    double PixelX(double x) const { return left + (x - xmin) * sx; }
    double PixelY(double y) const { return bottom - (y - ymin) * sy; }
    int Column(double x) const { return Pixel(PixelX(x)); }
    int Row(double y) const { return Pixel(PixelY(y)); }
    QPoint At(double x, double y) const { return {Column(x), Row(y)}; }
    // Points outside either axis range are held but get no marker.
    bool Inside(double x, double y) const {
        return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
    }
    double ValueX(int px) const { return xmin + (px - left) / sx; }
    double ValueY(int py) const { return ymin + (bottom - py) / sy; }

    // The mapping of a plot for the ranges, with `inset` pixels left free at both ends of
    // the horizontal range.
    static PlotMapping Of(const QRect& plot, double xmin, double xmax, double ymin, double ymax,
                          double inset) {
        PlotMapping m;
        m.plot = plot;
        m.xmin = xmin;
        m.xmax = xmax;
        m.ymin = ymin;
        m.ymax = ymax;
        const double width = std::max(1.0, plot.width() - 1 - 2 * inset);
        const double height = std::max(1.0, plot.height() - 1.0);
        m.left = plot.left() + inset;
        m.sx = width / (xmax > xmin ? xmax - xmin : 1.0);
        m.bottom = plot.bottom();
        m.sy = height / (ymax > ymin ? ymax - ymin : 1.0);
        return m;
    }
};

}  // namespace smartcar

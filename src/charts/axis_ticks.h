#pragma once

#include <QFontMetrics>
#include <QString>
#include <vector>

#include "plot_mapping.h"

namespace smartcar {

// Axis numbers show at most three decimals ("#,##0.###"): no tick step, and no zoom, goes
// below a thousandth, so that neighbouring labels always differ.
constexpr int kAxisDecimals = 3;
constexpr double kSmallestTickStep = 0.001;

// "#,##0.###": the system's thousands separator, up to three decimals, none when whole.
QString FormatAxisNumber(double value);

// An axis's numbers in `width` pixels, all in one format: grouped thousands where every one
// fits, else without the separators, else in the fewest significant digits that still tell
// ticks `step` apart.
std::vector<QString> AxisLabels(const std::vector<double>& ticks, double step,
                                const QFontMetrics& metrics, int width);

// A tick step of 1, 2 or 5 times a power of ten that leaves `labelPixels` for each label
// over `pixels`; never below kSmallestTickStep; 1 for an empty span or plot.
double NiceStep(double span, double pixels, double labelPixels);

// The multiples of `step` in [low, high], ascending: at most 1000 of them, whatever the
// doubles do.
std::vector<double> TickValues(double low, double high, double step);

// The ticks of an axis: their step and values. A reversed range has none; an empty one
// has its single value.
struct AxisTicks {
    double step = 1;
    std::vector<double> values;
};
// The bottom axis's ticks leave room for its widest label; the left axis's for a line of
// text each.
AxisTicks BottomAxisTicks(const PlotMapping& mapping, const QFontMetrics& metrics);
AxisTicks LeftAxisTicks(const PlotMapping& mapping, const QFontMetrics& metrics);

}  // namespace smartcar

#include "axis_ticks.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace smartcar {

namespace {

constexpr int kMostTicks = 1000;

AxisTicks TicksOver(double low, double high, double step) {
    AxisTicks ticks;
    ticks.step = step;
    if (high >= low)
        ticks.values = TickValues(low, high, step);
    return ticks;
}

}  // namespace

QString FormatAxisNumber(double value) {
    QLocale locale = QLocale::system();
    // The pattern always groups thousands; the C locale omits its separator by default.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', kAxisDecimals);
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

double NiceStep(double span, double pixels, double labelPixels) {
    if (!(span > 0) || pixels <= 0)
        return 1;
    const double wanted = std::max(span * std::max(labelPixels, 1.0) / pixels, kSmallestTickStep);
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= wanted)
            return factor * power;
    }
    return 10 * power;
}

std::vector<double> TickValues(double low, double high, double step) {
    std::vector<double> values;
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step + 1e-9);
    if (!std::isfinite(first) || !std::isfinite(last) || last < first)
        return values;
    const double count = std::min(last - first + 1, static_cast<double>(kMostTicks));
    for (int i = 0; i < static_cast<int>(count); ++i)
        values.push_back((first + i) * step);
    return values;
}

AxisTicks BottomAxisTicks(const PlotMapping& m, const QFontMetrics& metrics) {
    const double widest = std::max(std::abs(m.xmin), std::abs(m.xmax));
    const double step = NiceStep(m.xmax - m.xmin, m.plot.width(),
                                 metrics.horizontalAdvance(FormatAxisNumber(widest)) + 12);
    return TicksOver(m.xmin, m.xmax, step);
}

AxisTicks LeftAxisTicks(const PlotMapping& m, const QFontMetrics& metrics) {
    const double step = NiceStep(m.ymax - m.ymin, m.plot.height(), metrics.height() + 4);
    return TicksOver(m.ymin, m.ymax, step);
}

}  // namespace smartcar

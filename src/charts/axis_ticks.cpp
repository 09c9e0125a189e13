/*
 * Chooses where an axis has ticks and what their labels say. The pixels a label needs set the
 * least spacing, NiceStep rounds that up to a round step, and TickValues lists the step's
 * multiples inside the range. AxisLabels then writes the texts, in shorter forms when the space is
 * too narrow.
 */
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
    // Zeros go only after a decimal point, so 1.500 becomes 1.5 and 2.000 becomes 2, while a whole
    // 100 keeps its own.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A tiny negative value rounds to zero but keeps its sign.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

std::vector<QString> AxisLabels(const std::vector<double>& ticks, double step,
                                const QFontMetrics& metrics, int width) {
    std::vector<QString> texts;
    for (const double t : ticks)
        texts.push_back(FormatAxisNumber(t));
    const auto fit = [&] {
        return std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
            return metrics.horizontalAdvance(text) <= width;
        });
    };
    if (fit())
        return texts;
    for (QString& text : texts)
        text.remove(QLocale::system().groupSeparator());
    if (fit())
        return texts;
    // Starting from the step keeps the ratio below at 1 or more, even when the only tick is 0, so
    // its logarithm is never negative.
    double largest = step;
    for (const double t : ticks)
        largest = std::max(largest, std::fabs(t));
    // Enough digits to tell neighbouring ticks apart: up to 1,250,000 in steps of 50,000 the ratio
    // is 25, giving 3 digits and 1.25e+06.
    const int digits =
        std::clamp(static_cast<int>(std::ceil(std::log10(largest / step))) + 1, 2, 12);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        texts[i] = QString::number(ticks[i], 'g', digits);
    return texts;
}

double NiceStep(double span, double pixels, double labelPixels) {
    // Written as a negation so that a NaN span is caught too.
    if (!(span > 0) || pixels <= 0)
        return 1;
    // A span of 100 over 400 pixels with 50-pixel labels wants 12.5; the power is 10, and the
    // first factor to reach it gives a step of 20.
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
    // The small allowance keeps a tick at the very end: 0.3 / 0.1 comes out just under 3 and would
    // otherwise round down to 2.
    const double last = std::floor(high / step + 1e-9);
    if (!std::isfinite(first) || !std::isfinite(last) || last < first)
        return values;
    const double count = std::min(last - first + 1, static_cast<double>(kMostTicks));
    // Each value is multiplied out from its index, since adding the step repeatedly would build up
    // error.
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
    // Left labels stack, so their height sets the spacing, not their width.
    const double step = NiceStep(m.ymax - m.ymin, m.plot.height(), metrics.height() + 4);
    return TicksOver(m.ymin, m.ymax, step);
}

}  // namespace smartcar

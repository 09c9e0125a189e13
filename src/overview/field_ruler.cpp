/*
 * Turns a field axis into tick positions, a line of text and a painted ruler. ShownFields reduces
 * the view to whole field numbers, and both the ticks and the text start from it, so they agree on
 * the first and last field. PaintFieldRuler takes its ticks from FieldTicks with the painter's own
 * font metrics, so the spacing fits the text it draws. Nothing is kept between calls.
 */
#include "field_ruler.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "charts/axis_ticks.h"
#include "controls/utf8.h"

namespace smartcar {

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelGap = 12;

}  // namespace

// The view's end is exclusive, hence the - 1: a view of [10.5, 20.2) gives 10 and 20, and [1500,
// 1601) gives 1500 and 1600.
std::pair<double, double> ShownFields(const FieldAxis& axis) {
    const auto [from, to] = axis.View();
    return {std::floor(from), std::ceil(to) - 1};
}

FieldRulerTicks FieldTicks(const FieldAxis& axis, int left, int width,
                           const QFontMetrics& metrics) {
    FieldRulerTicks out;
    const auto [first, last] = ShownFields(axis);
    if (width <= 0 || last < first)
        return out;
    const auto [from, to] = axis.View();
    // Room for the widest number the view can name.
    const double widest = std::max(std::abs(first), std::abs(last));
    const int label =
        metrics.horizontalAdvance(QString::number(static_cast<qint64>(widest))) + kLabelGap;
    // Whole fields only: a step below one field would name the same field twice.
    out.step = std::max(1.0, NiceStep(to - from, width, label));
    for (const double f : TickValues(first, last, out.step)) {
        // A field shown only in part can have its middle outside the plot: with a view from 10.8,
        // field 10 gets no tick, though ShownFields counts it.
        const int x = axis.XOfField(f + 0.5, left, width);
        if (x >= left && x < left + width)
            out.ticks.push_back({static_cast<std::int32_t>(f), x});
    }
    return out;
}

QString FieldSpanText(const FieldAxis& axis) {
    if (!axis.Run())
        return {};
    const auto [first, last] = ShownFields(axis);
    return Utf8("第 %1 – %2 场 · %3 场")
        .arg(static_cast<qint64>(first))
        .arg(static_cast<qint64>(last))
        .arg(static_cast<qint64>(last - first + 1));
}

int FieldRulerHeight(const QFontMetrics& metrics) {
    return kTickLength + metrics.height() + 2;
}

void PaintFieldRuler(QPainter& p, const QRect& band, const FieldAxis& axis, int left, int width) {
    const QFontMetrics metrics = p.fontMetrics();
    p.save();
    p.setPen(QColor(90, 90, 90));
    p.drawLine(left, band.top(), left + width - 1, band.top());
    const int textTop = band.top() + kTickLength + 1;
    // No label is drawn yet; INT_MIN lies far enough left that the first one passes the distance
    // test, and adding 4 to it cannot overflow.
    int lastRight = INT_MIN;
    for (const FieldTick& t : FieldTicks(axis, left, width, metrics).ticks) {
        p.drawLine(t.x, band.top(), t.x, band.top() + kTickLength);
        const QString text = QString::number(t.field);
        const int w = metrics.horizontalAdvance(text);
        // Kept inside the band at both ends; a label pushed in that would meet the one
        // before is left out (its tick stays).
        const int x = std::clamp(t.x - w / 2, band.left(), std::max(band.left(), band.right() - w));
        if (x < lastRight + 4)
            continue;
        p.drawText(QRect(x, textTop, w + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
        lastRight = x + w;
    }
    p.restore();
}

}  // namespace smartcar

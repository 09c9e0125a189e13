/*
 * Paints a half-circle dial for one held value. SetPosition clamps and stores the value and asks
 * for a repaint; paintEvent then rebuilds the whole dial from it, back to front: sections, ticks
 * and labels, pointer, hub. AngleOf turns values into degrees and OnCircle turns degrees into
 * widget points, so sections, ticks and pointer share one scale.
 */
#include "angular_gauge.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace smartcar {

namespace {

constexpr double kArcRadius = 62;
constexpr double kTickRing = kArcRadius + 50;  // TickMargin 50
constexpr double kMajorTickLength = 7;
constexpr double kMinorTickLength = 3;
constexpr int kMajorTicks = 5;
constexpr int kMinorTicksBetween = 4;
constexpr double kLabelRadius = 138;
// The tip lies at 132, beyond the major ticks, which end at 112 + 7 = 119, and short of the label
// centres at 138.
constexpr double kPointerTip = kArcRadius + 70;  // PointerMargin -70
constexpr double kPointerBase = 15;
constexpr double kHubDiameter = 14;
constexpr double kSectionEnd = 0;

QPointF OnCircle(QPointF centre, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because widget y grows downward while the angles run
    // counter-clockwise.
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

}  // namespace

AngularGauge::AngularGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

double AngularGauge::AngleOf(double value) {
    // The minimum gives 180 degrees, 0 gives 90 (straight up) and the maximum gives 0.
    return 180.0 - 180.0 * (value - kPositionMin) / (kPositionMax - kPositionMin);
}

void AngularGauge::SetPosition(double position) {
    const double held = std::clamp(position, kPositionMin, kPositionMax);
    // Compared after clamping, so 150000 followed by 200000 is held as 99999 both times and
    // repaints once at most.
    if (held == position_)
        return;
    position_ = held;
    update();
}

void AngularGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dial reaches the labels above the centre and only the hub below it; centre that
    // extent in the box.
    const double above = kLabelRadius + fontMetrics().height() / 2.0 + 2;
    const double below = kHubDiameter / 2 + 2;
    // Spare height is split evenly: with a font height of 16 and a widget height of 200, above is
    // 148 and below 9, so the centre sits at 169.5 with 21.5 left over at each end.
    const QPointF centre(width() / 2.0, (height() - above - below) / 2.0 + above);

    // Sections fill the tick ring: green up to the section end, yellow after it.
    const QRectF outer(centre.x() - kTickRing - kMajorTickLength,
                       centre.y() - kTickRing - kMajorTickLength,
                       2 * (kTickRing + kMajorTickLength), 2 * (kTickRing + kMajorTickLength));
    const QRectF inner(centre.x() - kTickRing, centre.y() - kTickRing, 2 * kTickRing,
                       2 * kTickRing);
    auto band = [&](double fromValue, double toValue, const QColor& colour) {
        const double a0 = AngleOf(fromValue);
        const double a1 = AngleOf(toValue);
        QPainterPath path;
        path.arcMoveTo(outer, a0);
        path.arcTo(outer, a0, a1 - a0);
        // The inner arc is swept back with the opposite sign, so the path encloses a ring segment;
        // arcTo itself adds the straight edge between the arcs.
        path.arcTo(inner, a1, a0 - a1);
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    band(kPositionMin, kSectionEnd, QColor(0, 128, 0));
    band(kSectionEnd, kPositionMax, QColor(255, 255, 0));

    p.setPen(QPen(Qt::black, 1));
    // Five ticks leave four gaps of 49999.5, or 45 degrees each.
    const double step = (kPositionMax - kPositionMin) / (kMajorTicks - 1);
    for (int major = 0; major < kMajorTicks; ++major) {
        const double value = kPositionMin + major * step;
        const double angle = AngleOf(value);
        p.drawLine(OnCircle(centre, kTickRing, angle),
                   OnCircle(centre, kTickRing + kMajorTickLength, angle));
        const QString label = QString::number(value, 'f', 0);
        const QPointF at = OnCircle(centre, kLabelRadius, angle);
        const QRectF box(at.x() - 40, at.y() - 10, 80, 20);
        p.drawText(box, Qt::AlignCenter, label);
        if (major + 1 == kMajorTicks)
            break;
        for (int minor = 1; minor <= kMinorTicksBetween; ++minor) {
            // Dividing by five puts four minor ticks inside the gap, 9 degrees apart, none of them
            // on a major tick.
            const double a = AngleOf(value + step * minor / (kMinorTicksBetween + 1));
            p.drawLine(OnCircle(centre, kTickRing, a),
                       OnCircle(centre, kTickRing + kMinorTickLength, a));
        }
    }

    // The pointer: a triangle with its base across the centre and its tip on the value.
    const double angle = AngleOf(position_);
    const QPointF tip = OnCircle(centre, kPointerTip, angle);
    const QPointF left = OnCircle(centre, kPointerBase / 2, angle + 90);
    const QPointF right = OnCircle(centre, kPointerBase / 2, angle - 90);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({tip, left, right}));
    p.drawEllipse(centre, kHubDiameter / 2, kHubDiameter / 2);
}

}  // namespace smartcar

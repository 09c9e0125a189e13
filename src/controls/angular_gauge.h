#pragma once

#include <QWidget>

namespace smartcar {

// The p + b + k dial: a half-circle scale from PositionMin at the left through the middle
// at the top to PositionMax at the right, two coloured sections, five labelled major ticks
// with four minor ticks between each, a black triangle pointer and a hub. Display only.
// Drawn with QPainter: Debian's Qt 6 has no gauge component of this kind.
class AngularGauge : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kPositionMin = -99999;
    static constexpr double kPositionMax = 99999;

    explicit AngularGauge(QWidget* parent = nullptr);

    double Position() const { return position_; }
    // Held within the range; the current position again changes nothing (no repaint).
    void SetPosition(double position);

    // The angle in degrees, counter-clockwise from the right, at which a value lies.
    static double AngleOf(double value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double position_ = 0;
};

}  // namespace smartcar

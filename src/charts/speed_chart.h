#pragma once

#include <QRadioButton>
#include <cstdint>

#include "chart_widget.h"

namespace smartcar {

// Chart1: the speed trace against the field number, and the setpoint line.
class SpeedChart {
  public:
    static constexpr int SpeedWindowWidth = 50;

    SpeedChart(QWidget* parent, QRadioButton* historyMode, QRadioButton* realTimeMode);

    void AddSetpointEnds(std::int32_t speedSetpoint);
    void PlotSpeedPoint(std::int32_t fieldNumber, std::int32_t speed, std::int32_t speedSetpoint);
    void UpdateSpeedAxisWindow(std::int32_t fieldNumber);
    // Puts the real-time window where playing up to the field would have left it, so that
    // a step onto a field taken out of order moves it on as from the field before; the
    // mode and the points stay. A window the user scrolled there by hand moves with it.
    void PlaceWindowAt(std::int32_t fieldNumber);
    // After such a step: in real time, the window ends at the field, as playing up to it
    // would have left it, however few points the chart holds yet.
    void ShowWindowEndingAt(std::int32_t fieldNumber);
    void SwitchToAutomatic();
    void SetMarksVisible(bool visible);

    ChartWidget* Chart1;
    Series* Series1;  // speed trace
    Series* Series4;  // setpoint line

  private:
    // The range low .. high, one setting at a time in the order that neither is refused.
    void MoveWindow(double low, double high);

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
};

}  // namespace smartcar

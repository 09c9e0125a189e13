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
    void SwitchToAutomatic();
    void SetMarksVisible(bool visible);

    ChartWidget* Chart1;
    Series* Series1;  // speed trace
    Series* Series4;  // setpoint line

  private:
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
};

}  // namespace smartcar

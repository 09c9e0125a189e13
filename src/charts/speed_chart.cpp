#include "speed_chart.h"

namespace smartcar {

namespace {

SeriesLook SpeedTraceLook() {
    SeriesLook look;
    look.Color = QColor(255, 0, 0);
    look.Pointer = PointerStyle::Rectangle;
    look.HorizSize = 2;
    look.VertSize = 2;
    look.PointerOutline = true;
    look.InflateMargins = true;
    return look;
}

SeriesLook SetpointLook() {
    SeriesLook look;
    look.Color = QColor(0, 128, 0);
    look.Pointer = PointerStyle::None;
    return look;
}

}  // namespace

SpeedChart::SpeedChart(QWidget* parent, QRadioButton* historyMode, QRadioButton* realTimeMode)
    : Chart1(new ChartWidget(QString::fromUtf8("速度Speed"), 3, 4, Axis(0, 25, false),
                             Axis(0, 130, false), parent)),
      RadioButton1(historyMode),
      RadioButton2(realTimeMode) {
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Series1 = &Chart1->AddSeries(SeriesKind::Line, SpeedTraceLook());
    Series4 = &Chart1->AddSeries(SeriesKind::Line, SetpointLook());
}

void SpeedChart::AddSetpointEnds(std::int32_t speedSetpoint) {
    Series4->Add(0, speedSetpoint);
    Series4->Add(70, speedSetpoint);
    Chart1->update();
}

void SpeedChart::PlotSpeedPoint(std::int32_t fieldNumber, std::int32_t speed,
                                std::int32_t speedSetpoint) {
    UpdateSpeedAxisWindow(fieldNumber);
    Series1->Add(fieldNumber, speed);
    Series4->Add(static_cast<double>(fieldNumber) + 10, speedSetpoint);
    Chart1->update();
}

void SpeedChart::UpdateSpeedAxisWindow(std::int32_t fieldNumber) {
    Axis& axis = Chart1->BottomAxis;
    const double f = fieldNumber;
    if (RadioButton2->isChecked()) {
        axis.SetAutomatic(false);
        // The window is reached one setting at a time from whatever range the axis holds:
        // the maximum first when following the playback, the minimum first in the start
        // window, so that neither setting is refused in forward play.
        if (Series1->Count() >= SpeedWindowWidth) {
            axis.SetMaximum(f);
            axis.SetMinimum(f - SpeedWindowWidth);
        } else {
            axis.SetMinimum(0);
            axis.SetMaximum(SpeedWindowWidth);
        }
    }
    if (RadioButton1->isChecked())
        axis.SetAutomatic(true);
    Chart1->update();
}

void SpeedChart::PlaceWindowAt(std::int32_t fieldNumber) {
    const bool following = Series1->Count() >= SpeedWindowWidth;
    const double high = following ? static_cast<double>(fieldNumber) : SpeedWindowWidth;
    const double low = following ? high - SpeedWindowWidth : 0;
    MoveWindow(low, high);
}

void SpeedChart::ShowWindowEndingAt(std::int32_t fieldNumber) {
    // Up to the window's width the start window holds the field already; past it, the
    // next step's start window is reached from this one without a refusal too.
    if (!RadioButton2->isChecked() || fieldNumber <= SpeedWindowWidth)
        return;
    MoveWindow(static_cast<double>(fieldNumber) - SpeedWindowWidth, fieldNumber);
}

void SpeedChart::MoveWindow(double low, double high) {
    Axis& axis = Chart1->BottomAxis;
    if (low > axis.Maximum()) {
        axis.SetMaximum(high);
        axis.SetMinimum(low);
    } else {
        axis.SetMinimum(low);
        axis.SetMaximum(high);
    }
    Chart1->update();
}

void SpeedChart::SwitchToAutomatic() {
    Chart1->BottomAxis.SetAutomatic(true);
    Chart1->update();
}

void SpeedChart::SetMarksVisible(bool visible) {
    Series1->Look.MarksVisible = visible;
    Chart1->update();
}

}  // namespace smartcar

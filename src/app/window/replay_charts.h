/*
 * Forwards each call of the playback step's chart interface to one of two concrete charts:
 * setpoint ends, speed points and the axis switch go to the speed chart, the centre reference and
 * the redraw to the track picture. It holds plain references, so both charts must outlive it.
 */
#pragma once

#include "charts/speed_chart.h"
#include "charts/track_picture.h"
#include "playback/playback_charts.h"

namespace smartcar {

// Both charts as the playback step sees them.
class ReplayCharts : public PlaybackCharts {
  public:
    ReplayCharts(SpeedChart& speed, TrackPicture& track) : speed_(speed), track_(track) {}

    void AddCentreReference() override { track_.AddCentreReference(); }
    void AddSetpointEnds(std::int32_t speedSetpoint) override {
        speed_.AddSetpointEnds(speedSetpoint);
    }
    void PlotSpeedPoint(std::int32_t fieldNumber, std::int32_t speed,
                        std::int32_t speedSetpoint) override {
        speed_.PlotSpeedPoint(fieldNumber, speed, speedSetpoint);
    }
    void RedrawTrackPicture(const FieldRecord& record) override {
        track_.RedrawTrackPicture(record);
    }
    void SwitchSpeedAxisToAutomatic() override { speed_.SwitchToAutomatic(); }

  private:
    SpeedChart& speed_;
    TrackPicture& track_;
};

}  // namespace smartcar

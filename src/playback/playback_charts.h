#pragma once

#include <cstdint>

#include "records/field_record.h"

namespace smartcar {

// The charts' share of the playback step and of restart. The step calls these at fixed
// places; the charts decide what the points are. Without charts (tests of the step alone)
// the step runs the same without them.
class PlaybackCharts {
  public:
    virtual ~PlaybackCharts() = default;
    // Step 2: the fixed points of the track picture's centre reference line.
    virtual void AddCentreReference() = 0;
    // Step 3: the fixed points of the setpoint line.
    virtual void AddSetpointEnds(std::int32_t speedSetpoint) = 0;
    // Step 17: may throw the axis refusals, which end the step there.
    virtual void PlotSpeedPoint(std::int32_t fieldNumber, std::int32_t speed,
                                std::int32_t speedSetpoint) = 0;
    // Step 18: the rows of the record just decoded.
    virtual void RedrawTrackPicture(const FieldRecord& record) = 0;
    // Restart: the speed chart's horizontal axis becomes automatic.
    virtual void SwitchSpeedAxisToAutomatic() = 0;
};

}  // namespace smartcar

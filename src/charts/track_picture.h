#pragma once

#include "chart_widget.h"
#include "records/field_record.h"

namespace smartcar {

// Chart2: the rows of the record just decoded as a picture of the track.
class TrackPicture {
  public:
    explicit TrackPicture(QWidget* parent);

    void AddCentreReference();
    void RedrawTrackPicture(const FieldRecord& record);
    void PlotRowBand(const FieldRecord& record, int row);

    ChartWidget* Chart2;
    Series* Series2;  // row bands and centres
    Series* Series3;  // centre reference line
    Series* Series5;  // centre markers
};

}  // namespace smartcar

#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <optional>
#include <string>
#include <vector>

#include "records/field_record.h"
#include "session/picture_calibration.h"

namespace smartcar {

// One row of a record as the track picture draws it: its centre, and for a width w >= 0
// its band from c - 5 - w to c + 5 + w (none for w < 0). In centre units.
struct PictureRow {
    int row = 0;
    double centre = 0;
    std::optional<std::pair<double, double>> band;
};

std::vector<PictureRow> RowsOfRecord(const FieldRecord& record);

// A field's rows read from its record file: the rows, or why there are none (the file, or
// the stage of the record that failed, as the playback step would say it).
struct FieldRows {
    std::vector<PictureRow> rows;
    QString problem;
};
FieldRows ReadFieldRows(const std::string& recordPath);

// How a run's rows are drawn: the recorded run's, and a comparison run's in another look.
enum class RowLook { Recorded, Compared };

// Draws the rows over a picture drawn through `toDevice` (picture coordinates to the
// painter's): each band a line on its row's picture line, each centre a dot, in device
// pixels so that they stay thin and sharp at every zoom. Clipped by the painter.
void DrawPictureRows(QPainter& painter, const std::vector<PictureRow>& rows,
                     const PictureCalibration& calibration, const QTransform& toDevice,
                     RowLook look);

// The picture at `scale` whole pixels a pixel, without smoothing, with rows drawn over it
// as the panel draws them; the one drawing of the panel and the command line.
QImage PictureWithRows(const QImage& picture, int scale, const std::vector<PictureRow>* rows,
                       const PictureCalibration& calibration);

}  // namespace smartcar

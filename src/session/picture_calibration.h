#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <vector>

namespace smartcar {

// Where a record's rows and centre units lie on the field's picture. Picture coordinates
// are continuous: (0, 0) is the top left corner of the top left pixel, (w, h) the bottom
// right corner of the bottom right one.
struct PictureCalibration {
    static constexpr int kRows = 50;
    // The picture line of row 0 and of row 49; the rows between lie evenly between them,
    // unless `lines` gives all 50 one by one.
    double row0Line = 0;
    double row49Line = 0;
    std::vector<double> lines;
    // The picture column of centre 0, and how many centre units one pixel is wide.
    double centreColumn = 0;
    double unitsPerPixel = 1;

    double Line(int row) const;
    double Column(double centre) const { return centreColumn + centre / unitsPerPixel; }
    bool operator==(const PictureCalibration&) const = default;
};

// The geometry smartcar-sample draws its pictures of width x height with: row i is the
// band of a fiftieth of the height, i fiftieths up from the bottom; centre 0 the middle;
// 1800 centre units 2.2 picture widths.
PictureCalibration SampleCalibration(int width, int height);
// For runs that have none and a user who has used none: the sample's own size, 320 x 240.
PictureCalibration DefaultCalibration();

// Why the calibration cannot be used, empty when it can.
QString CalibrationProblem(const PictureCalibration& calibration);
// The rows whose line lies outside a picture of the size, as the dialog says it; empty
// when all lie on it.
QString RowsOffPicture(const PictureCalibration& calibration, QSize picture);

// smartcar-view.json: the calibration as the file keeps it, and read back. Parse gives
// why the bytes are no calibration (damaged, hostile, from a newer version), empty when
// read into `calibration`.
QByteArray CalibrationFileBytes(const PictureCalibration& calibration);
QString ParseCalibrationFile(const QByteArray& bytes, PictureCalibration& calibration);

}  // namespace smartcar

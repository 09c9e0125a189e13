#pragma once

#include <QDialog>
#include <QSize>
#include <functional>

#include "session/picture_calibration.h"

class QCheckBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QLabel;
class QDialogButtonBox;

namespace smartcar {

// 图像 → 校准…: where the rows and centres lie on the picture. Every usable change is
// shown at once through `preview`; a value that cannot be used is said beside its box and
// 确定 waits; 取消 shows the calibration it started from again.
class CalibrationDialog : public QDialog {
    Q_OBJECT
  public:
    CalibrationDialog(const PictureCalibration& start, QSize picture,
                      std::function<void(const PictureCalibration&)> preview,
                      QWidget* parent = nullptr);

    PictureCalibration Chosen() const;
    QString Problem() const;

    QDoubleSpinBox* Row0() const { return row0_; }
    QDoubleSpinBox* Row49() const { return row49_; }
    QDoubleSpinBox* Centre() const { return centre_; }
    QDoubleSpinBox* UnitsPerPixel() const { return scale_; }
    QLabel* Said() const { return said_; }
    QCheckBox* ByRow() const { return byRow_; }
    QPlainTextEdit* Table() const { return table_; }

  private:
    void Changed();
    static QString LinesText(const PictureCalibration& calibration);

    PictureCalibration start_;
    QSize picture_;
    std::function<void(const PictureCalibration&)> preview_;
    QDoubleSpinBox *row0_, *row49_, *centre_, *scale_;
    QCheckBox* byRow_;
    QPlainTextEdit* table_;
    QLabel* said_;
    QLabel* rowsSaid_;
    QDialogButtonBox* buttons_;
};

}  // namespace smartcar

#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "picture_view.h"
#include "session/view_file.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace smartcar {

class GreyHistogramView;

// 图像: the field's picture that the picture player shows, large, with the record's rows
// over it (显示行, R), the calibration that places them (校准…), the pointer's pixel and
// grey level, the picture's grey levels with Otsu's threshold and a binary view (二值).
// Does nothing while hidden; shown again, it catches up with the last picture given.
class PicturePanel : public QWidget {
    Q_OBJECT
  public:
    explicit PicturePanel(QWidget* parent = nullptr);

    // Where the calibration is read and kept: the run's view file (the session's, in the
    // window); until one is given, one of its own.
    void UseViewFile(ViewFile* file);
    // Its own view file opened on a run; returns what the user should be told.
    QString OpenRun(const QString& runFolder);
    // The view file was opened on another run: its calibration drawn from now on.
    void CalibrationOpened();
    // A comparison run's folder, whose rows are drawn beside (its field g beside this run's
    // g + offset); empty: none.
    void SetComparison(const QString& folder, std::int64_t offset);
    // What the picture player shows: the picture asked for, the field whose picture it
    // shows (none when none has loaded) and that picture.
    void ShowPicture(std::int32_t asked, std::optional<std::int32_t> shown, const QImage& picture);

    QString Title() const { return title_; }
    const PictureCalibration& Calibration() const { return view_->Calibration(); }
    void SetCalibration(const PictureCalibration& calibration);
    void Calibrate();  // 校准…

    PictureView* View() const { return picture_; }
    GreyHistogramView* Histogram() const { return histogram_; }
    QCheckBox* RowsBox() const { return rows_; }
    QCheckBox* BinaryBox() const { return binary_; }
    QSpinBox* LevelBox() const { return level_; }
    QLabel* Status() const { return status_; }
    int Otsu() const { return otsu_; }

  signals:
    void TitleChanged(const QString& title);
    // Something the user should read in the status bar.
    void Said(const QString& message);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Refresh();
    void ReadRows();
    void ShowLevels();
    void ShowShown();
    void ShowPointer(std::optional<QPoint> pixel);

    ViewFile ownView_;
    ViewFile* view_ = &ownView_;
    QString comparison_;
    std::int64_t comparisonOffset_ = 0;
    std::int32_t asked_ = 0;
    std::optional<std::int32_t> shown_;
    QImage picture_image_;
    qint64 pictureKey_ = 0;  // the picture as given, before its conversion
    bool stale_ = true;
    QString title_;
    int otsu_ = 0;
    bool levelFollowsOtsu_ = true;

    PictureView* picture_;
    GreyHistogramView* histogram_;
    QCheckBox* rows_;
    QCheckBox* binary_;
    QSpinBox* level_;
    QPushButton* otsuButton_;
    QLabel* status_;
};

}  // namespace smartcar

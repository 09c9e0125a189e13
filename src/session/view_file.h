#pragma once

#include <QString>

#include "picture_calibration.h"
#include "run_side_file.h"

namespace smartcar {

// How a run's pictures are read (its calibration), kept beside the run in
// smartcar-view.json as its bookmarks are. A run without one takes the calibration the user
// last used on any run (the user's settings), else the default.
class ViewFile {
  public:
    ViewFile();
    static QString FileName() { return QStringLiteral("smartcar-view.json"); }

    // Reads the run's file; returns what the user should be told (a file set aside).
    QString Open(const QString& runFolder);
    void Close();
    const PictureCalibration& Calibration() const { return calibration_; }
    // Kept beside the open run (throws Error when it can be written nowhere) and as the
    // last used; without a run only the latter.
    void SetCalibration(const PictureCalibration& calibration);
    QString Where() const { return file_.Where(); }

    static PictureCalibration LastUsed();
    // The run's calibration, for a reader that changes nothing (the command line): a file
    // that cannot be read is left where it is, the reason put in `problem` and the last
    // used taken instead.
    static PictureCalibration ReadOnly(const QString& runFolder, QString* problem);

  private:
    RunSideFile file_;
    PictureCalibration calibration_;
};

}  // namespace smartcar

#include "view_file.h"

#include <QSettings>

namespace smartcar {

namespace {

const QString kLastUsed = QStringLiteral("picture/lastCalibration");

}  // namespace

ViewFile::ViewFile()
    : file_(FileName(), QStringLiteral("views"), QStringLiteral("图像设置")),
      calibration_(LastUsed()) {}

PictureCalibration ViewFile::LastUsed() {
    PictureCalibration c = DefaultCalibration();
    const QByteArray kept = QSettings().value(kLastUsed).toByteArray();
    // Settings edited by hand into nonsense fall back to the default, unsaid.
    if (!kept.isEmpty() && !ParseCalibrationFile(kept, c).isEmpty())
        c = DefaultCalibration();
    return c;
}

QString ViewFile::Open(const QString& runFolder) {
    calibration_ = LastUsed();
    return file_.Open(runFolder, [this](const QByteArray& bytes) {
        return ParseCalibrationFile(bytes, calibration_);
    });
}

void ViewFile::Close() {
    file_.Close();
    calibration_ = LastUsed();
}

void ViewFile::SetCalibration(const PictureCalibration& calibration) {
    calibration_ = calibration;
    const QByteArray bytes = CalibrationFileBytes(calibration);
    QSettings().setValue(kLastUsed, bytes);
    if (!file_.Where().isEmpty())
        file_.Save(bytes);
}

}  // namespace smartcar

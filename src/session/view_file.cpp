/*
 * Keeps a picture calibration in two places: the user's settings, and a file tied to the open run.
 * Opening a run starts from the settings' value and lets the run's file replace it. A change goes
 * to both, and closing returns to the settings' value.
 */
#include "view_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "controls/utf8.h"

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

PictureCalibration ViewFile::ReadOnly(const QString& runFolder, QString* problem) {
    PictureCalibration c = LastUsed();
    const RunSideFile::Peeked peeked = ViewFile().file_.Peek(runFolder);
    // No file is no problem: `problem` stays as the caller left it.
    if (peeked.path.isEmpty())
        return c;
    QString why = peeked.problem;
    if (why.isEmpty())
        why = ParseCalibrationFile(peeked.bytes, c);
    if (!why.isEmpty()) {
        // The parser was handed c, so its contents are not relied on after a failure.
        c = LastUsed();
        *problem =
            QStringLiteral("%1: %2; the last calibration used is taken").arg(peeked.path, why);
    }
    return c;
}

QString ViewFile::Open(const QString& runFolder) {
    // Set first, since the parser below is not called when the run has no file.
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
    // Stored before the run's file, so it stays the last used even if Save throws.
    QSettings().setValue(kLastUsed, bytes);
    if (!file_.Where().isEmpty())
        file_.Save(bytes);
}

}  // namespace smartcar

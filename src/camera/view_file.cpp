/*
 * Keeps the picture calibration in two places: a file for the open run, through file_, and the
 * application's settings, as the last one used. Construction, Open and Close all start from the
 * last one used, so a run with no calibration of its own inherits it. SetCalibration updates both
 * places.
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
    const ViewFile view;
    // The fallback path comes before the run's own folder, and the first regular file found
    // settles the result, even when it cannot be read or parsed.
    for (const QString& path :
         {view.file_.FallbackPath(runFolder), QDir(runFolder).filePath(FileName())}) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
            continue;
        if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
            *problem =
                QStringLiteral("%1 cannot be read; the last calibration used is taken").arg(path);
            return c;
        }
        const QString why = ParseCalibrationFile(file.readAll(), c);
        if (!why.isEmpty())
            *problem = QStringLiteral("%1: %2; the last calibration used is taken").arg(path, why);
        return c;
    }
    return c;
}

QString ViewFile::Open(const QString& runFolder) {
    // Set before the file is read, so that nothing of the previously open run's calibration
    // remains if no file replaces it.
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
    // With no run file open, the change lives only in the settings and in this object.
    if (!file_.Where().isEmpty())
        file_.Save(bytes);
}

}  // namespace smartcar

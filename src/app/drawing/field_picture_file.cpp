/*
 * Draws one field's picture, enlarged and with its rows if asked, into a PNG file. The output
 * place is checked first, then the picture is loaded and its enlarged size limited, and only then
 * are calibration and rows read and the result saved. What stops the picture goes to error with
 * status 2; trouble with calibration or rows goes to warning and the drawing goes on.
 */
#include "field_picture_file.h"

#include <QDir>

#include "camera/picture_rows.h"
#include "controls/picture_menu.h"
#include "images/picture_file.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "runs/run_folder.h"
#include "session/view_file.h"

namespace smartcar {

int WriteFieldPictureFile(const CommandLine& line, QString* error, QString* warning) {
    const QString run = QString::fromStdString(LocateRun(line.runFolder.toStdString()).path);
    // It changes no file of the run: an output in its data/ or image/ is refused before
    // anything is drawn, as an export's is (one that exists elsewhere is replaced).
    try {
        CheckExportOutput(run.toStdString(), line.output.toStdString(), true);
    } catch (const Error& e) {
        *error = QString::fromStdString(e.what());
        return 2;
    }
    // The same formatted number names both files, the picture in image/ and the record in data/.
    const QString name = QString::fromStdString(FormatFieldNumber(line.pictureField));
    const QString picturePath = QDir(run).filePath(QStringLiteral("image/") + name + ".bmp");
    QImage picture;
    try {
        picture = LoadPicturePath(picturePath.toStdString());
    } catch (const Error& e) {
        *error = QStringLiteral("field %1 has no picture: %2")
                     .arg(line.pictureField)
                     .arg(QString::fromStdString(e.what()));
        return 2;
    }
    // A load can also end without an exception yet with no picture, so this is checked apart.
    if (picture.isNull()) {
        *error = QStringLiteral("field %1 has no picture: %2 is empty")
                     .arg(line.pictureField)
                     .arg(picturePath);
        return 2;
    }
    // Widened before multiplying, so the product is not computed in int.
    const long long pixels = static_cast<long long>(picture.width()) * picture.height() *
                             line.pictureScale * line.pictureScale;
    // Side and area are limited separately: 20000 x 20000 passes the side limit but has 400000000
    // pixels, above the 268435456 allowed.
    if (picture.width() * line.pictureScale > 32767 ||
        picture.height() * line.pictureScale > 32767 || pixels > 256LL * 1024 * 1024) {
        *error = QStringLiteral("a %1 x %2 picture at --scale %3 is too large to draw")
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(line.pictureScale);
        return 2;
    }
    QString unread;
    // Read even when no rows are wanted, so a problem with it is reported then too.
    const PictureCalibration calibration = ViewFile::ReadOnly(run, &unread);
    QStringList said;
    if (!unread.isEmpty())
        said << unread;
    FieldRows rows;
    if (line.pictureRows) {
        rows = ReadFieldRows(
            QDir(run).filePath(QStringLiteral("data/") + name + ".txt").toStdString());
        if (!rows.problem.isEmpty())
            said << QStringLiteral("field %1's rows are not drawn: %2")
                        .arg(line.pictureField)
                        .arg(rows.problem);
    }
    *warning = said.join(u'\n');
    // A null pointer stands for rows not asked for, which differs from a list that is empty.
    const QImage drawn = PictureWithRows(picture, line.pictureScale,
                                         line.pictureRows ? &rows.rows : nullptr, calibration);
    *error = SavePng(drawn, line.output);
    // SavePng's empty text means success, which also leaves error empty for the caller. The
    // warning is already set by now, so a failed write can return both.
    if (!error->isEmpty()) {
        *error = QStringLiteral("cannot write %1: %2").arg(line.output, *error);
        return 2;
    }
    return 0;
}

}  // namespace smartcar

/*
 * Maps a record's rows and centre units to picture coordinates, and keeps that mapping as JSON. A
 * calibration comes from the sample's geometry or from ParseCalibrationFile, which passes what it
 * read through CalibrationProblem before handing it over. RowsOffPicture is a separate check, as
 * it needs the size of an actual picture, and a calibration may be valid yet miss it.
 */
#include "picture_calibration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "controls/utf8.h"

namespace smartcar {

namespace {

const QString kFormat = QStringLiteral("smartcar-replay view");
constexpr int kVersion = 1;
// Beyond this a picture coordinate means nothing (the pixel limit is 16,000 a side).
constexpr double kFarthest = 1e6;

bool Usable(double value) {
    // NaN and the infinities are refused by isfinite.
    return std::isfinite(value) && std::abs(value) <= kFarthest;
}

}  // namespace

double PictureCalibration::Line(int row) const {
    // The list counts only when it has all 50 entries and the row is within it; otherwise the two
    // end lines decide, and a row outside 0 to 49 continues their slope.
    if (lines.size() == static_cast<std::size_t>(kRows) && row >= 0 && row < kRows)
        return lines[static_cast<std::size_t>(row)];
    return std::lerp(row0Line, row49Line, static_cast<double>(row) / (kRows - 1));
}

PictureCalibration SampleCalibration(int width, int height) {
    PictureCalibration c;
    // A row's band is height / 50, so height / 100 is half a band and puts the line in its middle.
    // At a height of 240, row 0 lies at 237.6 and row 49 at 2.4, each row 4.8 above the one
    // before.
    c.row0Line = height - height / 100.0;
    c.row49Line = height / 100.0;
    c.centreColumn = width / 2.0;
    // For a width of 320 this is 1800 / 704, about 2.56 units a pixel.
    c.unitsPerPixel = 1800.0 / (2.2 * width);
    return c;
}

PictureCalibration DefaultCalibration() {
    return SampleCalibration(320, 240);
}

QString CalibrationProblem(const PictureCalibration& c) {
    // Column divides by this, so zero is refused; written with a negation, the test catches NaN as
    // well.
    if (!(c.unitsPerPixel > 0))
        return Utf8("每像素的单位数必须大于 0");
    for (double v : {c.row0Line, c.row49Line, c.centreColumn, c.unitsPerPixel}) {
        if (!Usable(v))
            return Utf8("数值超出范围（±1000000）");
    }
    if (!c.lines.empty() && c.lines.size() != static_cast<std::size_t>(PictureCalibration::kRows))
        return Utf8("逐行的行位置须有 50 个");
    for (double v : c.lines) {
        if (!Usable(v))
            return Utf8("行位置超出范围（±1000000）");
    }
    return {};
}

QString RowsOffPicture(const PictureCalibration& c, QSize picture) {
    std::vector<int> off;
    for (int row = 0; row < PictureCalibration::kRows; ++row) {
        const double line = c.Line(row);
        // The height itself is the bottom edge and already counts as off, and so does a NaN line.
        if (!(line >= 0 && line < picture.height()))
            off.push_back(row);
    }
    if (off.empty())
        return {};
    if (off.size() == static_cast<std::size_t>(PictureCalibration::kRows))
        return Utf8("所有行都在图片（高 %1）之外").arg(picture.height());
    // Rows were gathered in rising order, so front and back are the first and last. The count is
    // given too because rows between them may lie on the picture: 3 and 7 off reads as 2 rows
    // among 3 – 7.
    return Utf8("第 %1 – %2 行中有 %3 行在图片（高 %4）之外")
        .arg(off.front())
        .arg(off.back())
        .arg(off.size())
        .arg(picture.height());
}

QByteArray CalibrationFileBytes(const PictureCalibration& c) {
    QJsonObject root;
    root[QStringLiteral("format")] = kFormat;
    root[QStringLiteral("version")] = kVersion;
    QJsonObject rows;
    rows[QStringLiteral("row0Line")] = c.row0Line;
    rows[QStringLiteral("row49Line")] = c.row49Line;
    // Left out when empty, which reads back as evenly spaced rows.
    if (!c.lines.empty()) {
        QJsonArray lines;
        for (double v : c.lines)
            lines.append(v);
        rows[QStringLiteral("lines")] = lines;
    }
    rows[QStringLiteral("centreColumn")] = c.centreColumn;
    rows[QStringLiteral("unitsPerPixel")] = c.unitsPerPixel;
    root[QStringLiteral("calibration")] = rows;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString ParseCalibrationFile(const QByteArray& bytes, PictureCalibration& calibration) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Utf8("无法读取（%1）").arg(error.errorString());
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat)
        return Utf8("不是图像设置文件");
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version > kVersion)
        return Utf8("来自较新的版本（%1）").arg(version);
    if (version < 1)
        return Utf8("版本号无效");
    const QJsonObject rows = root.value(QStringLiteral("calibration")).toObject();
    // Filled aside and copied over at the end, so the caller's calibration is unchanged whenever a
    // problem is returned.
    PictureCalibration read;
    for (const auto& [name, into] :
         {std::pair{"row0Line", &read.row0Line}, std::pair{"row49Line", &read.row49Line},
          std::pair{"centreColumn", &read.centreColumn},
          std::pair{"unitsPerPixel", &read.unitsPerPixel}}) {
        const QJsonValue value = rows.value(QLatin1String(name));
        if (!value.isDouble())
            return Utf8("校准缺少 %1").arg(QLatin1String(name));
        *into = value.toDouble();
    }
    const QJsonValue lines = rows.value(QStringLiteral("lines"));
    // The key may be absent, but a null in its place is not an array and is refused; an empty
    // array means the same as no key.
    if (!lines.isUndefined()) {
        if (!lines.isArray())
            return Utf8("逐行的行位置不是数组");
        for (const QJsonValue& v : lines.toArray()) {
            if (!v.isDouble())
                return Utf8("逐行的行位置含有非数值");
            read.lines.push_back(v.toDouble());
            // Stops at the 51st entry, so an overlong array is not copied whole;
            // CalibrationProblem then refuses the list for its size.
            if (read.lines.size() > static_cast<std::size_t>(PictureCalibration::kRows))
                break;
        }
    }
    const QString problem = CalibrationProblem(read);
    if (!problem.isEmpty())
        return problem;
    calibration = read;
    return {};
}

}  // namespace smartcar

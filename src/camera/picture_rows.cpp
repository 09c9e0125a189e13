/*
 * Turns a field record into row centres and bands and paints them over a picture. ReadFieldRows
 * decodes a record file and hands the record to RowsOfRecord, whose result stays in centre units.
 * DrawPictureRows then maps each point twice, through the calibration to picture coordinates and
 * through the given transform to the painter's. PictureWithRows runs that same drawing on an image
 * of its own.
 */
#include "picture_rows.h"

#include <QPen>

#include "controls/utf8.h"
#include "records/error.h"
#include "runs/record_outcome.h"

namespace smartcar {

namespace {

struct Look {
    QColor band;
    QColor dot;
};

// Bright over a dark edge: read on a dark floor and on a light one.
Look LookOf(RowLook look) {
    if (look == RowLook::Compared)
        return {QColor(0, 200, 255), QColor(0, 120, 255)};
    return {QColor(255, 220, 0), QColor(255, 0, 200)};
}

}  // namespace

std::vector<PictureRow> RowsOfRecord(const FieldRecord& record) {
    std::vector<PictureRow> rows;
    // LastRowIndex is inclusive: 3 gives rows 0 to 3, and a negative one gives none. The kRowSlots
    // bound is needed because this function does not require a range check first.
    for (int i = 0; i <= record.LastRowIndex && i < static_cast<int>(kRowSlots); ++i) {
        // In 64 bits: the record's 32-bit sums cannot overflow here whatever its fields.
        const std::int64_t c = record.RowCentres[static_cast<std::size_t>(i)];
        const std::int64_t w = record.RowWidths[static_cast<std::size_t>(i)];
        PictureRow row{i, static_cast<double>(c), std::nullopt};
        // A centre of 100 with width 20 gives a band from 75 to 125; width 0 still gives one, from
        // 95 to 105.
        if (w >= 0)
            row.band = {static_cast<double>(c - 5 - w), static_cast<double>(c + 5 + w)};
        rows.push_back(row);
    }
    return rows;
}

FieldRows ReadFieldRows(const std::string& recordPath) {
    FieldDecoder decoder;
    const RecordOutcome outcome = DecodeRecordFile(decoder, recordPath);
    if (!outcome.failedStage.empty())
        return {{}, QString::fromStdString(outcome.error)};
    // A record can decode and still carry an impossible row index. It is refused with that value
    // instead of being quietly cut short by the loop in RowsOfRecord.
    if (outcome.rowsInRange != true)
        return {{}, Utf8("行数 %1 不在 0 … 49 之内").arg(decoder.Record.LastRowIndex)};
    return {RowsOfRecord(decoder.Record), {}};
}

void DrawPictureRows(QPainter& painter, const std::vector<PictureRow>& rows,
                     const PictureCalibration& calibration, const QTransform& toDevice,
                     RowLook look) {
    const Look colours = LookOf(look);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto at = [&](double centre, int row) {
        return toDevice.map(QPointF(calibration.Column(centre), calibration.Line(row)));
    };
    // Three pixels of black under a one-pixel band leave a dark pixel on each side. Flat caps end
    // both lines at the band's ends, so the drawn length is the band's.
    QPen edge(QColor(0, 0, 0), 3);
    edge.setCosmetic(true);
    edge.setCapStyle(Qt::FlatCap);
    QPen band(colours.band, 1);
    band.setCosmetic(true);
    band.setCapStyle(Qt::FlatCap);
    // Collected first so that all the dark edges go down before any band: drawn row by row, one
    // row's edge could cover its neighbour's colour.
    std::vector<QLineF> lines;
    for (const PictureRow& r : rows) {
        if (r.band)
            lines.emplace_back(at(r.band->first, r.row), at(r.band->second, r.row));
    }
    painter.setPen(edge);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setPen(band);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(colours.dot);
    for (const PictureRow& r : rows) {
        const QPointF c = at(r.centre, r.row);
        if (look == RowLook::Compared) {
            painter.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        } else {
            painter.drawEllipse(c, 3.0, 3.0);
        }
    }
    painter.restore();
}

QImage PictureWithRows(const QImage& picture, int scale, const std::vector<PictureRow>* rows,
                       const PictureCalibration& calibration) {
    QImage out(picture.size() * scale, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(out.rect(), picture);
    // The transform has the same scale as the stretched picture, so a row lands on its own picture
    // line.
    if (rows != nullptr)
        DrawPictureRows(painter, *rows, calibration, QTransform::fromScale(scale, scale),
                        RowLook::Recorded);
    return out;
}

}  // namespace smartcar

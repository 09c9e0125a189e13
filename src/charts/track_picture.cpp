/*
 * Draws one record as a picture of rows, with the horizontal position across and the row number
 * upward. RedrawTrackPicture empties the band and centre series, then goes through the rows,
 * PlotRowBand adding each row's two side runs and its centre marker. The reference line has a
 * series of its own that a redraw leaves alone, so it needs adding only once.
 */
#include "track_picture.h"

namespace smartcar {

namespace {

// Half the gap the camera leaves around the centre: a band starts this far from it.
constexpr std::int32_t kBandOffset = 5;

SeriesLook BandLook() {
    SeriesLook look;
    look.Color = QColor(0, 0, 0);
    look.LineVisible = false;
    look.Pointer = PointerStyle::Rectangle;
    look.HorizSize = 5;
    look.VertSize = 3;
    look.PointerOutline = false;
    return look;
}

SeriesLook ReferenceLook() {
    SeriesLook look;
    look.Color = QColor(0, 128, 64);
    return look;
}

SeriesLook CentreLook() {
    SeriesLook look;
    look.Color = QColor(255, 0, 0);
    look.LineVisible = false;
    look.Pointer = PointerStyle::Circle;
    look.HorizSize = 3;
    look.VertSize = 3;
    look.PointerOutline = true;
    return look;
}

}  // namespace

TrackPicture::TrackPicture(QWidget* parent)
    : Chart2(new ChartWidget(QString::fromUtf8("图像 EffectiveNum and EffectiveWord"), 5, 5,
                             Axis(-900, 900, false), Axis(0, 50, false), parent)) {
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Series2 = &Chart2->AddSeries(SeriesKind::Point, BandLook());
    Series3 = &Chart2->AddSeries(SeriesKind::Line, ReferenceLook());
    Series5 = &Chart2->AddSeries(SeriesKind::Point, CentreLook());
}

void TrackPicture::AddCentreReference() {
    Series3->Add(0, 0);
    Series3->Add(0, 50);
    Chart2->update();
}

// LastRowIndex is inclusive: 0 draws one row, and a negative value leaves both series empty.
void TrackPicture::RedrawTrackPicture(const FieldRecord& record) {
    Series2->Clear();
    Series5->Clear();
    for (int row = 0; row <= record.LastRowIndex; ++row) {
        PlotRowBand(record, row);
        Series2->Add(record.RowCentres[static_cast<std::size_t>(row)], row);
    }
    Chart2->update();
}

// With c = 100 and w = 2 the runs are 105, 106, 107 and 95, 94, 93. A w of 0 still gives one point
// a side; a negative w gives no band, only the centre marker.
void TrackPicture::PlotRowBand(const FieldRecord& record, int row) {
    const std::int64_t c = record.RowCentres[static_cast<std::size_t>(row)];
    const std::int64_t w = record.RowWidths[static_cast<std::size_t>(row)];
    const double y = row;
    if (w >= 0) {
        // w + 1 points rising from c + 5, then w + 1 falling from c - 5: a width of 99999
        // puts 200,001 points into the series, held as two runs.
        const auto count = static_cast<std::size_t>(w + 1);
        Series2->AddRun(static_cast<double>(c + kBandOffset), 1, y, count);
        Series2->AddRun(static_cast<double>(c - kBandOffset), -1, y, count);
    }
    Series5->Add(static_cast<double>(c), y);
}

}  // namespace smartcar

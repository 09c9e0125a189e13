// The track picture: RedrawTrackPicture plus one paint of Chart2 at its design size, for
// the worst record (N = 49, every width 99999: about 10 million points) and a typical one
// (widths about 60). Goals: worst under 0.25 s, typical under 2 ms.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "charts/track_picture.h"
#include "qt_bench_main.h"

namespace {

smartcar::FieldRecord Record(int width) {
    smartcar::FieldRecord r;
    r.LastRowIndex = 49;
    for (int i = 0; i < 50; ++i) {
        r.RowCentres[static_cast<std::size_t>(i)] = -200 + 9 * i;
        r.RowWidths[static_cast<std::size_t>(i)] = width == 99999 ? width : width - i / 2;
    }
    return r;
}

void RedrawAndPaint(benchmark::State& state, int width) {
    QWidget window;
    smartcar::TrackPicture track(&window);
    track.Chart2->setGeometry(8, 8, 1017, 329);
    QImage image(1017, 329, QImage::Format_RGB32);
    const smartcar::FieldRecord record = Record(width);
    for (auto _ : state) {
        track.RedrawTrackPicture(record);
        QPainter painter(&image);
        track.Chart2->Render(painter);
    }
    state.counters["points"] = static_cast<double>(track.Series2->Count());
}

void BM_TrackPictureWorst(benchmark::State& state) {
    RedrawAndPaint(state, 99999);
}
BENCHMARK(BM_TrackPictureWorst)->Unit(benchmark::kMillisecond);

void BM_TrackPictureTypical(benchmark::State& state) {
    RedrawAndPaint(state, 60);
}
BENCHMARK(BM_TrackPictureTypical)->Unit(benchmark::kMillisecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

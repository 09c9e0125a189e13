// The typical track picture drawn by Qt Charts' QScatterSeries in a QChartView of Chart2's
// size, beside our own chart: the reason the track picture has a component of its own.
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>

#include "charts/track_picture.h"
#include "qt_bench_main.h"

namespace {

// Fifty rows, 0 to 49: the centre moves from -200 by 9 a row to 241, and the width narrows from 60
// to 36, since integer division drops it by one every second row.
smartcar::FieldRecord Typical() {
    smartcar::FieldRecord r;
    r.LastRowIndex = 49;
    for (int i = 0; i < 50; ++i) {
        r.RowCentres[static_cast<std::size_t>(i)] = -200 + 9 * i;
        r.RowWidths[static_cast<std::size_t>(i)] = 60 - i / 2;
    }
    return r;
}

void BM_OurChartTypical(benchmark::State& state) {
    QWidget window;
    smartcar::TrackPicture track(&window);
    track.Chart2->setGeometry(8, 8, 1017, 329);
    QImage image(1017, 329, QImage::Format_RGB32);
    const smartcar::FieldRecord record = Typical();
    for (auto _ : state) {
        // The redraw is timed together with the painting, as the peer's loop also rebuilds its
        // points before each render.
        track.RedrawTrackPicture(record);
        QPainter painter(&image);
        track.Chart2->Render(painter);
    }
}
BENCHMARK(BM_OurChartTypical)->Unit(benchmark::kMillisecond);

void BM_QtChartsScatterTypical(benchmark::State& state) {
    auto* series = new QScatterSeries;
    series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    series->setMarkerSize(10);
    series->setColor(Qt::black);
    series->setBorderColor(Qt::black);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setTitle(QStringLiteral("EffectiveNum and EffectiveWord"));
    auto* x = new QValueAxis;
    x->setRange(-900, 900);
    auto* y = new QValueAxis;
    y->setRange(0, 50);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // An axis can be attached only once the chart holds both it and the series, so this follows
    // addSeries and addAxis.
    series->attachAxis(x);
    series->attachAxis(y);
    // The view takes ownership of the chart, which already owns the series and axes, so none of
    // them is deleted here.
    QChartView view(chart);
    view.resize(1017, 329);
    QImage image(1017, 329, QImage::Format_RGB32);
    const smartcar::FieldRecord r = Typical();
    for (auto _ : state) {
        QList<QPointF> points;
        for (int i = 0; i <= r.LastRowIndex; ++i) {
            const int c = r.RowCentres[static_cast<std::size_t>(i)];
            const int w = r.RowWidths[static_cast<std::size_t>(i)];
            // Both ends count: row 0 (centre -200, width 60) gets -195 to -135 here, -205 to -265
            // below and the centre, 123 points; the whole record makes 4,950.
            for (int j = 0; j <= w; ++j)
                points.append(QPointF(c + 5 + j, i));
            for (int j = 0; j <= w; ++j)
                points.append(QPointF(c - 5 - j, i));
            points.append(QPointF(c, i));
        }
        // One replace signals the chart once, where appending to the series would signal for every
        // point.
        series->replace(points);
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_QtChartsScatterTypical)->Unit(benchmark::kMillisecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

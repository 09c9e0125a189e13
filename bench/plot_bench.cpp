// 曲线 (the value plot) against its goals, and against QCustomPlot drawing the same line at
// the same size with its own adaptive sampling where that library is installed (the
// program does not link it):
// - one line of 1,000,000 and of 10,000 points at 800 x 240 (and 1,000,000 at 1,600), axes,
//   grid and legend drawn: our paint at least 5 times faster than the peer's, and pixel-identical
//   to the plain drawing of every field (checked before timing; the benchmark fails otherwise);
// - four plots of six values each over 1,000,000 fields: a zoom repaints all within 16 ms,
//   the playhead moving one field within 2 ms;
// - a derived value over 1,000,000 fields within 20 ms;
// - a typed range: the four plots drawn and its statistics within 50 ms.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "overview/value_plot.h"
#include "qt_bench_main.h"
#include "runs/run_stats.h"
#include "support/plain_plot.h"
#include "walk_model.h"

#ifdef SMARTCAR_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

using smartcar::RunValue;
using smartcar::ValuePlot;

constexpr int kWidth = 800;
constexpr int kHeight = 240;

// The plot's whole paint over the run, timed once its lines are checked pixel for pixel
// against the plain drawing of every field (the benchmark fails otherwise).
void TimePlot(benchmark::State& state, ValuePlot& plot,
              const std::shared_ptr<smartcar::RunModel>& model, int fields) {
    plot.SetModel(model);
    plot.SetView(1, fields + 1);
    plot.SetPlayhead(-1000000);
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    const QImage plain = smartcar::test::PlainPlotLines(plot, *model, 1, fields + 1);
    const int differing = smartcar::test::DifferingPixels(image, plain, plot.PlotRect());
    if (differing != 0) {
        state.SkipWithError(
            ("differs from the plain drawing in " + std::to_string(differing) + " pixels").c_str());
        return;
    }
    for (auto _ : state) {
        plot.ModelGrew();  // every paint draws the lines anew, none from the cache
        plot.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["identical"] = 1;
}

void OurLine(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    ValuePlot plot;
    plot.resize(static_cast<int>(state.range(1)), kHeight);
    TimePlot(state, plot, smartcar::bench::WalkModel(fields), fields);
}
BENCHMARK(OurLine)
    ->Args({10000, kWidth})
    ->Args({1000000, kWidth})
    ->Args({1000000, 1600})
    ->Unit(benchmark::kMillisecond);

// Three values in lanes, each with its value axis, grid and legend, at 1,600 x 480: the
// lines pixel-identical to the plain drawing (lane by lane), timed as above.
void OurLanes(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    ValuePlot plot;
    plot.resize(1600, 480);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::Sum},
                    RunValue{RunValue::Kind::P}});
    plot.SetLanes(true);
    TimePlot(state, plot, smartcar::bench::WalkModel(fields), fields);
}
BENCHMARK(OurLanes)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef SMARTCAR_HAVE_QCUSTOMPLOT
void QCustomPlotLine(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const std::vector<int> speeds = smartcar::bench::SpeedWalk(fields);
    QVector<double> keys, values;
    for (int f = 1; f <= fields; ++f) {
        keys.push_back(f);
        values.push_back(speeds[static_cast<std::size_t>(f - 1)]);
    }
    QCustomPlot plot;
    plot.resize(width, kHeight);
    QCPGraph* graph = plot.addGraph();
    graph->setData(keys, values, true);
    graph->setAdaptiveSampling(true);
    plot.xAxis->setRange(1, fields + 1);
    plot.yAxis->setRange(0, 130);
    QImage image(width, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, width, kHeight);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(QCustomPlotLine)
    ->Args({10000, kWidth})
    ->Args({1000000, kWidth})
    ->Args({1000000, 1600})
    ->Unit(benchmark::kMillisecond);
#endif

// Four plots of six values each, as a user comparing a run might have them.
struct FourPlots {
    explicit FourPlots(int fields) : model(smartcar::bench::WalkModel(fields)) {
        using K = RunValue::Kind;
        const RunValue speed{K::Speed}, sum{K::Sum};
        const std::vector<std::vector<RunValue>> values{
            {speed, RunValue{K::P}, RunValue{K::B}, RunValue{K::K}, sum, RunValue{K::RowCount}},
            {RunValue{K::Centre, 0}, RunValue{K::Centre, 3}, RunValue{K::Centre, 6},
             RunValue{K::Width, 0}, RunValue{K::Width, 3}, RunValue{K::Width, 6}},
            {RunValue{K::MeanCentre}, RunValue{K::FarthestCentre},
             RunValue::Of(K::Difference, speed), RunValue::Of(K::Difference, sum),
             RunValue::Of(K::MovingAverage, speed, 10),
             RunValue::Of(K::Minus, sum, RunValue{K::P})},
            {speed, sum, RunValue{K::Centre, 9}, RunValue{K::Width, 9},
             RunValue::Of(K::MovingAverage, sum, 10), RunValue::Of(K::Plus, speed, sum)},
        };
        for (const auto& v : values) {
            auto plot = std::make_unique<ValuePlot>();
            plot->resize(1600, 200);
            plot->SetModel(model);
            plot->SetValues(v);
            plot->SetView(1, fields + 1);
            plot->SetPlayhead(fields / 2);
            // The first paint summarises each value once (as the window does when a value
            // is chosen); what is timed is what follows.
            QImage image(plot->size(), QImage::Format_RGB32);
            plot->render(&image);
            plots.push_back(std::move(plot));
        }
    }
    std::shared_ptr<smartcar::RunModel> model;
    std::vector<std::unique_ptr<ValuePlot>> plots;
};

// A zoom: every plot shows another span and draws it all.
void FourPlotsZoom(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    FourPlots four(fields);
    QImage image(four.plots[0]->size(), QImage::Format_RGB32);
    double span = fields;
    for (auto _ : state) {
        span = span > 1000 ? span * 0.8 : fields;
        for (const auto& plot : four.plots) {
            plot->SetView(1, 1 + span);
            plot->render(&image);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FourPlotsZoom)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A typed range (缩放到此段, 选择范围…): every plot shows a range of 100,000 fields somewhere in
// the run and draws it all, lanes, axes and legend; and the statistics 统计此段 works out
// for it (off the window's thread in the window). Together within 50 ms.
void TypedRange(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    FourPlots four(fields);
    QImage image(four.plots[0]->size(), QImage::Format_RGB32);
    std::vector<RunValue> values = smartcar::StandardValues();
    for (const auto& plot : four.plots)
        for (const RunValue& v : plot->Values())
            if (std::find(values.begin(), values.end(), v) == values.end())
                values.push_back(v);
    std::int32_t first = 1;
    for (auto _ : state) {
        first = (first + 377777) % (fields - 100000) + 1;
        for (const auto& plot : four.plots) {
            plot->SetView(first, first + 100000);
            plot->render(&image);
        }
        benchmark::DoNotOptimize(
            smartcar::RunStatistics(*four.model, {first, first + 99999}, values));
    }
    state.counters["values"] = static_cast<double>(values.size());
}
BENCHMARK(TypedRange)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The playhead one field on, as the playback's step moves it: each plot shown repaints what
// it asked to (the old and new place and the legend) through its window's backing store.
void FourPlotsPlayhead(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    FourPlots four(fields);
    for (const auto& plot : four.plots)
        plot->show();
    QApplication::processEvents();
    std::int32_t head = fields / 2;
    for (auto _ : state) {
        ++head;
        for (const auto& plot : four.plots)
            plot->SetPlayhead(head);
        QApplication::processEvents();
    }
}
BENCHMARK(FourPlotsPlayhead)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A derived value over every field: the difference and the moving average of ten.
void DerivedValue(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    const auto model = smartcar::bench::WalkModel(fields);
    const RunValue value =
        state.range(1) == 0
            ? RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})
            : RunValue::Of(RunValue::Kind::MovingAverage, RunValue{RunValue::Kind::Speed}, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(value.Column(*model, 0, model->Size()));
    state.SetLabel(value.Name());
}
BENCHMARK(DerivedValue)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// A plot of a million fields saved as an SVG figure, three values in lanes, as the plot's
// menu saves it (a figure copy laid out for a page, drawn as vectors, written whole).
// Goal: 200 ms and 2 MB; the file's size is the counter.
void SaveSvg(benchmark::State& state) {
    const int fields = static_cast<int>(state.range(0));
    const auto model = smartcar::bench::WalkModel(fields);
    ValuePlot plot;
    plot.resize(1600, 480);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::P},
                    RunValue{RunValue::Kind::RowCount}});
    const QString path = QDir::temp().filePath(QStringLiteral("smartcar-plot-bench.svg"));
    for (auto _ : state) {
        if (!plot.SaveSvg(path).isEmpty())
            state.SkipWithError("the SVG was not written");
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(SaveSvg)->Arg(1000000)->Unit(benchmark::kMillisecond);

SMARTCAR_QT_BENCHMARK_MAIN();

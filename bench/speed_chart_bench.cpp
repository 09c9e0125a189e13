// Chart1 in real-time mode after a long run (Series4 1,000,000 points, Series1 300,000)
// beside a short one (1,000 and 300): the long run should paint within 2x of the short.
// And one playback step as the window shows it, beside reading and decoding its record;
// and a history-mode line of 1,000,000 points beside QCustomPlot's.
#include <unistd.h>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/window/replay_charts.h"
#include "median.h"
#include "playback/data_playback.h"
#include "qt_bench_main.h"
#include "records/record_file.h"

#ifdef SMARTCAR_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

struct SpeedRig {
    SpeedRig() : history(&window), realTime(&window), speed(&window, &history, &realTime) {
        realTime.setChecked(true);
        speed.Chart1->setGeometry(8, 336, 864, 145);
    }
    QWidget window;
    QRadioButton history;
    QRadioButton realTime;
    smartcar::SpeedChart speed;
};

void PaintAfterRun(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    SpeedRig rig;
    // As playback feeds it: every step adds the setpoint ends at x = 0 and 70, every record
    // decoded in full a speed point and a setpoint point; one step in seven has no record,
    // which makes 1,000,000 setpoint points beside 300,000 speed points.
    int field = 0;
    while (static_cast<int>(rig.speed.Series1->Count()) < records) {
        ++field;
        rig.speed.AddSetpointEnds(50);
        if (field % 7 != 0)
            rig.speed.PlotSpeedPoint(field, 50 + field % 5, 50);
    }
    QImage image(864, 145, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        rig.speed.Chart1->Render(painter);
    }
    state.counters["Series1"] = static_cast<double>(rig.speed.Series1->Count());
    state.counters["Series4"] = static_cast<double>(rig.speed.Series4->Count());
}
BENCHMARK(PaintAfterRun)->Arg(300)->Arg(300000)->Unit(benchmark::kMicrosecond);

// Chart1 in history mode at 800 x 240 holding one speed line of `points` points (the trace
// with its markers, the setpoint's points beside it as playback adds them), the whole
// line in view as the automatic axis puts it; beside QCustomPlot drawing a line of as many
// points at the same size with its own axes (where installed).
void HistoryLine(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    SpeedRig rig;
    rig.history.setChecked(true);
    rig.speed.Chart1->setGeometry(0, 0, 800, 240);
    for (int field = 1; field <= points; ++field)
        rig.speed.PlotSpeedPoint(field, 40 + static_cast<int>(field * 7919LL % 31), 50);
    QImage image(800, 240, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        rig.speed.Chart1->Render(painter);
    }
    state.counters["Series1"] = static_cast<double>(rig.speed.Series1->Count());
}
BENCHMARK(HistoryLine)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The chart component's line alone (no markers), as QCustomPlot's below draws it: one line
// of `points` points at 800 x 240 on automatic axes.
void ChartLine(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    smartcar::ChartWidget chart(QStringLiteral("line"), 3, 4, smartcar::Axis(0, 25, true),
                                smartcar::Axis(0, 130, false));
    chart.setGeometry(0, 0, 800, 240);
    smartcar::SeriesLook look;
    look.Color = QColor(255, 0, 0);
    look.Pointer = smartcar::PointerStyle::None;
    smartcar::Series& line = chart.AddSeries(smartcar::SeriesKind::Line, look);
    for (int field = 1; field <= points; ++field)
        line.Add(field, 40 + static_cast<int>(field * 7919LL % 31));
    QImage image(800, 240, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart.Render(painter);
    }
}
BENCHMARK(ChartLine)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef SMARTCAR_HAVE_QCUSTOMPLOT
// A graph of the speed trace's points, as QCustomPlot is given a line.
QCPGraph* AddTrace(QCustomPlot& plot, int points, int shift, bool constant) {
    QVector<double> keys, values;
    for (int field = 1; field <= points; ++field) {
        keys.push_back(field + shift);
        values.push_back(constant ? 50 : 40 + static_cast<int>(field * 7919LL % 31));
    }
    QCPGraph* graph = plot.addGraph();
    graph->setData(keys, values, true);
    graph->setAdaptiveSampling(true);
    return graph;
}

void PaintAt800x240(benchmark::State& state, QCustomPlot& plot) {
    QImage image(800, 240, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, 800, 240);
        painter.end();
        benchmark::ClobberMemory();
    }
}

void QCustomPlotHistoryLine(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    QCustomPlot plot;
    plot.resize(800, 240);
    AddTrace(plot, points, 0, false);
    plot.xAxis->setRange(1, points);
    plot.yAxis->setRange(0, 130);
    PaintAt800x240(state, plot);
}
BENCHMARK(QCustomPlotHistoryLine)->Arg(1000000)->Unit(benchmark::kMillisecond);

// QCustomPlot drawing the design's trace as HistoryLine does: the line with a 5 x 5 square
// marker, black outline and red fill, at every point, and the setpoint's line beside it.
void QCustomPlotHistoryTrace(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    QCustomPlot plot;
    plot.resize(800, 240);
    QCPGraph* trace = AddTrace(plot, points, 0, false);
    trace->setPen(QPen(QColor(255, 0, 0)));
    trace->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(QColor(255, 0, 0)), 5));
    AddTrace(plot, points, 10, true)->setPen(QPen(QColor(0, 128, 0)));
    plot.xAxis->setRange(1, points + 10);
    plot.yAxis->setRange(0, 130);
    PaintAt800x240(state, plot);
}
BENCHMARK(QCustomPlotHistoryTrace)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

std::string TypicalLine(int shift) {
    std::string line = "  52  49";
    char field[16];
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", -100 + 4 * i + shift);
        line += field;
    }
    line += "   -1234     567      89";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", 60 - i / 2 + shift);
        line += field;
    }
    return line;
}

// One playback step as the window shows it: the step, every memo laid out, both charts
// painted; beside the floor of reading and decoding the same record, measured in turn in
// the same loop. Neighbouring records differ, as fields of a run do. Goal: within 20x.
void PlaybackStepWithCharts(benchmark::State& state) {
    const auto root =
        std::filesystem::temp_directory_path() / ("smartcar-step-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "d/data");
    ::setenv("SMARTCAR_DRIVE_ROOT", root.c_str(), 1);
    constexpr int kFields = 1000;
    for (int f = 1; f <= kFields; ++f) {
        std::ofstream(root / "d/data" / (smartcar::FormatFieldNumber(f) + ".txt"))
            << TypicalLine(f % 2 == 0 ? 3 : 0) << "\r\n";
    }

    SpeedRig speedRig;
    smartcar::TrackPicture track(&speedRig.window);
    track.Chart2->setGeometry(8, 8, 1017, 329);
    smartcar::ReplayCharts charts(speedRig.speed, track);
    smartcar::Timer maintimer(QStringLiteral("Maintimer"), 150, false);
    QWidget w;
    smartcar::PlaybackControls c;
    c.Maintimer = &maintimer;
    for (QLineEdit** e : {&c.Edit1, &c.Edit2, &c.Edit3, &c.Edit4, &c.Edit5, &c.Edit9})
        *e = new QLineEdit(&w);
    c.Edit2->setText("1000000");
    c.Edit4->setText("0");
    // The memos as the window makes them: its geometry and scroll bars.
    struct MemoPlace {
        smartcar::Memo** memo;
        QRect geometry;
        bool verticalBar;
    };
    const MemoPlace memos[] = {
        {&c.Memo1, {352, 576, 137, 65}, true},  {&c.Memo2, {432, 666, 57, 33}, true},
        {&c.Memo3, {352, 666, 65, 33}, true},   {&c.Memo4, {504, 512, 81, 65}, true},
        {&c.Memo5, {594, 512, 161, 65}, false}, {&c.Memo6, {594, 582, 161, 65}, true}};
    for (const MemoPlace& m : memos) {
        *m.memo = new smartcar::Memo(&w);
        (*m.memo)->setGeometry(m.geometry);
        (*m.memo)->setVerticalScrollBarPolicy(m.verticalBar ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
        (*m.memo)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    c.iAngularGauge1 = new smartcar::AngularGauge(&w);
    for (smartcar::Button** b :
         {&c.Button2, &c.Button3, &c.Button4, &c.Button5, &c.Button6, &c.Button10}) {
        *b = new smartcar::Button(QString(), &w);
    }
    smartcar::DataPlayback playback(c, &charts);
    QImage speedImage(864, 145, QImage::Format_RGB32);
    QImage trackImage(1017, 329, QImage::Format_RGB32);
    QImage memoImage(161, 65, QImage::Format_RGB32);
    smartcar::FieldDecoder decoder;
    std::vector<double> floors, steps, handler, layout, memoPaint, chartPaint;
    using Clock = std::chrono::steady_clock;
    int field = 0;
    for (auto _ : state) {
        if (field == kFields) {  // played again from the start, as a restart does
            field = 0;
            charts.SwitchSpeedAxisToAutomatic();
            speedRig.speed.Chart1->ApplyAutomaticRanges();  // as the paint after it does
        }
        const auto t0 = Clock::now();
        decoder.LoadDecodeBuffer(
            smartcar::ReadRecordLine(smartcar::BuildRecordFileName(field + 1)));
        decoder.DecodeHeader();
        decoder.DecodeRowCount();
        decoder.DecodeCentres();
        decoder.DecodePbkTexts();
        benchmark::DoNotOptimize(decoder.SumPbk());
        decoder.DecodeWidths();
        const auto t1 = Clock::now();
        playback.FieldNumber = field;
        playback.MaintimerTimer();
        const auto t2 = Clock::now();
        QCoreApplication::sendPostedEvents();  // the memos lay out what the step wrote
        const auto t3 = Clock::now();
        for (const MemoPlace& m : memos)
            (*m.memo)->viewport()->render(&memoImage);
        const auto t4 = Clock::now();
        {
            QPainter painter(&speedImage);
            speedRig.speed.Chart1->Render(painter);
        }
        {
            QPainter painter(&trackImage);
            track.Chart2->Render(painter);
        }
        const auto t5 = Clock::now();
        const auto us = [](auto from, auto to) {
            return std::chrono::duration<double, std::micro>(to - from).count();
        };
        floors.push_back(us(t0, t1));
        steps.push_back(us(t1, t5));
        handler.push_back(us(t1, t2));
        layout.push_back(us(t2, t3));
        memoPaint.push_back(us(t3, t4));
        chartPaint.push_back(us(t4, t5));
        ++field;
    }
    const double floor = Median(floors);
    const double step = Median(steps);
    state.counters["read_decode_us"] = floor;
    state.counters["step_us"] = step;
    state.counters["ratio"] = step / floor;
    // Where the step's time goes.
    state.counters["handler_us"] = Median(handler);
    state.counters["memo_layout_us"] = Median(layout);
    state.counters["memo_paint_us"] = Median(memoPaint);
    state.counters["chart_paint_us"] = Median(chartPaint);
    std::filesystem::remove_all(root);
}
BENCHMARK(PlaybackStepWithCharts)->Unit(benchmark::kMicrosecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

// Chart1 in real-time mode after a long run (Series4 1,000,000 points, Series1 300,000)
// beside a short one (1,000 and 300): the long run should paint within 2x of the short.
// And one playback step with both charts on a typical record: under 1 ms, painting aside.
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "charts/replay_charts.h"
#include "playback/data_playback.h"
#include "qt_bench_main.h"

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

void PlaybackStepWithCharts(benchmark::State& state) {
    const auto root =
        std::filesystem::temp_directory_path() / ("smartcar-step-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "d/data");
    ::setenv("SMARTCAR_DRIVE_ROOT", root.c_str(), 1);
    std::string line = "  52  49";
    char field[16];
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", -100 + 4 * i);
        line += field;
    }
    line += "   -1234     567      89";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", 60 - i / 2);
        line += field;
    }
    std::ofstream(root / "d/data/0001.txt") << line << "\r\n";

    SpeedRig speedRig;
    smartcar::TrackPicture track(&speedRig.window);
    smartcar::ReplayCharts charts(speedRig.speed, track);
    smartcar::Timer maintimer(QStringLiteral("Maintimer"), 150, false);
    QWidget w;
    smartcar::PlaybackControls c;
    c.Maintimer = &maintimer;
    for (QLineEdit** e : {&c.Edit1, &c.Edit2, &c.Edit3, &c.Edit4, &c.Edit5, &c.Edit9})
        *e = new QLineEdit(&w);
    c.Edit2->setText("1000000");
    c.Edit4->setText("0");
    for (smartcar::Memo** m : {&c.Memo1, &c.Memo2, &c.Memo3, &c.Memo4, &c.Memo5, &c.Memo6}) {
        *m = new smartcar::Memo(&w);
    }
    c.iAngularGauge1 = new smartcar::AngularGauge(&w);
    for (smartcar::Button** b :
         {&c.Button2, &c.Button3, &c.Button4, &c.Button5, &c.Button6, &c.Button10}) {
        *b = new smartcar::Button(QString(), &w);
    }
    smartcar::DataPlayback playback(c, &charts);
    for (auto _ : state) {
        playback.FieldNumber = 0;  // every step reads field 1 again, as a replay would
        playback.MaintimerTimer();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(PlaybackStepWithCharts)->Unit(benchmark::kMicrosecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

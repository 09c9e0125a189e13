// A click on the strip to a field, until everything it changes is painted, against a
// playback step painted the same way, on the real window with the strip shown. Goal: the
// click within 2x of the step. Prints both medians and their ratio.
// Usage: strip_click_bench [FIELDS]   (a run of that many fields is made and removed)
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/main_window.h"
#include "median.h"
#include "sample_records.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int fields = argc > 1 ? std::atoi(argv[1]) : 5000;
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("smartcar-click-" + std::to_string(::getpid()));
    fs::create_directories(root / "d/data");
    for (int f = 1; f <= fields; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%.4d.txt", f);
        std::ofstream(root / "d/data" / name) << bench::RecordLine(f);
    }
    ::setenv("SMARTCAR_DRIVE_ROOT", (root / "elsewhere").c_str(), 1);

    QApplication application(argc, argv);
    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.OpenRun(QString::fromStdString((root / "d").string()));
    while (form.LastSurvey() == nullptr)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    form.StripDock->show();
    form.resize(1600, 1000);
    form.show();
    QApplication::processEvents();
    form.Edit2->setText(QString::number(fields));
    // Everything a step or a click changes, painted: the window as the screen would get it.
    QImage frame(form.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QApplication::processEvents();
        form.render(&frame);
    };
    const int rounds = 300;
    std::vector<double> steps, clicks;
    QElapsedTimer clock;
    std::mt19937 random(1);
    form.Playback->FieldNumber = 0;
    for (int r = 0; r < rounds; ++r) {
        clock.start();
        form.Maintimer->RunOnce();
        paint();
        steps.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    for (int r = 0; r < rounds; ++r) {
        const int field = std::uniform_int_distribution<>(1, fields)(random);
        clock.start();
        form.GoToField(field);
        paint();
        clicks.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const double step = Median(steps);
    const double click = Median(clicks);
    std::printf("fields %d: step painted %.2f ms, click painted %.2f ms, ratio %.2f (goal <= 2)\n",
                fields, step, click, click / step);
    fs::remove_all(root);
    return 0;
}

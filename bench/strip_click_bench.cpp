// A click on the strip to a field, until everything it changes is painted, against a
// playback step painted the same way, on the real window with the strip shown. Goal: the
// click within 2x of the step. Prints both medians and their ratio. With --replaying, the
// clicks are measured again while a replay of the run (an echoing program, one copy a
// core) goes on and on in the background: goal, every click painted within 100 ms.
// Usage: strip_click_bench [FIELDS] [--replaying]   (a run of that many fields is made and
// removed)
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "median.h"
#include "sample_records.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int fields = 5000;
    bool replaying = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--replaying")
            replaying = true;
        else
            fields = std::atoi(argv[i]);
    }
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
    std::printf(
        "fields %d: step painted %.2f ms, click painted %.2f ms, ratio %.2f (goal <= 2); "
        "worst click %.2f ms\n",
        fields, step, click, click / step, *std::max_element(clicks.begin(), clicks.end()));
    if (replaying) {
        smartcar::ReplaySetup setup;
        setup.options.source = (root / "d").string();
        setup.options.command = {ECHO_ALGORITHM, {}, 0, {}};
        setup.options.output = (root / "replayed").string();
        setup.options.replace = true;
        int replays = 0;
        int opened = 0;  // replays' runs laid over the views
        QObject::connect(form.Comparison->Survey(), &smartcar::SurveyJob::Finished, &form,
                         [&] { ++opened; });
        QObject::connect(form.Replays, &smartcar::AlgorithmReplay::Replayed, &form, [&] {
            ++replays;
            form.Replays->Start(setup);
        });
        form.Replays->Start(setup);
        // Clicks while a replay runs, and apart the clicks that first draw a replay's run
        // just laid over the views (surveyed and drawn once a replay).
        std::vector<double> busy, ending;
        int seen = 0;  // openings before the last click
        for (int r = 0; r < rounds; ++r) {
            if (!form.Replays->Job()->Running())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const int field = std::uniform_int_distribution<>(1, fields)(random);
            clock.start();
            form.GoToField(field);
            paint();
            // A replay's run laid over the views since the last click is drawn in this one.
            (replays + opened == seen ? busy : ending)
                .push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            seen = replays + opened;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const auto worst = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        };
        std::printf(
            "while replaying (%d replays of %d fields): click painted %.2f ms median, "
            "%.2f ms at worst (goal <= 100); %zu clicks that first drew a replay just "
            "opened: %.2f ms at worst\n",
            replays, fields, Median(busy), worst(busy), ending.size(), worst(ending));
        form.Replays->Job()->Cancel();
        while (form.Replays->Job()->Running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    fs::remove_all(root);
    return 0;
}

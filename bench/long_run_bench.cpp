// A long run: 100,000 playback steps on the real window (handlers called directly), both
// charts painted every 100 steps. Prints the step time at the start and at the end, the
// resident memory along the way and the growth per step. Goal: the end within 1.5x of the
// start; memory grows only by the charts' history.
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "app/window/main_window.h"
#include "sample_records.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int steps = argc > 1 ? std::atoi(argv[1]) : 100000;
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("smartcar-long-" + std::to_string(::getpid()));
    bench::WriteLinkedRecords(root / "d/data", steps);
    ::setenv("SMARTCAR_DRIVE_ROOT", root.c_str(), 1);

    QApplication application(argc, argv);
    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.Edit2->setText(QString::number(steps + 1));
    form.Playback->Button2Click();
    form.Maintimer->SetEnabled(false);  // the steps are driven from here, not by the timer
    QImage chart1(form.Chart1->size(), QImage::Format_RGB32);
    QImage chart2(form.Chart2->size(), QImage::Format_RGB32);

    const int window = 1000;
    std::vector<double> firstTimes;
    std::vector<double> lastTimes;
    long rssAfterFirst = 0;
    QElapsedTimer clock;
    for (int i = 1; i <= steps; ++i) {
        clock.start();
        form.Playback->MaintimerTimer();
        const double us = clock.nsecsElapsed() / 1000.0;
        if (i <= window)
            firstTimes.push_back(us);
        if (i > steps - window)
            lastTimes.push_back(us);
        // The event loop runs between ticks in the program; without it the window's
        // posted events would pile up here and read as growth.
        QApplication::processEvents();
        if (i % 100 == 0) {
            QPainter p1(&chart1);
            form.Chart1->Render(p1);
            QPainter p2(&chart2);
            form.Chart2->Render(p2);
        }
        if (i == window)
            rssAfterFirst = bench::ResidentKiB();
        if (i % 20000 == 0)
            std::printf("step %6d: resident %ld KiB\n", i, bench::ResidentKiB());
    }
    const long rssEnd = bench::ResidentKiB();
    // Medians as well as means: a machine shared with other work adds spikes to either end.
    const auto mean = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    };
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::printf("step time, first %d steps: mean %.1f us, median %.1f us\n", window,
                mean(firstTimes), median(firstTimes));
    std::printf("step time, last %d steps:  mean %.1f us, median %.1f us (%.2fx, medians %.2fx)\n",
                window, mean(lastTimes), median(lastTimes), mean(lastTimes) / mean(firstTimes),
                median(lastTimes) / median(firstTimes));
    std::printf("resident after %d steps: %ld KiB, at the end: %ld KiB\n", window, rssAfterFirst,
                rssEnd);
    std::printf("growth: %.1f bytes per step; charts hold %zu + %zu + %zu points\n",
                (rssEnd - rssAfterFirst) * 1024.0 / (steps - window), form.Speed->Series1->Count(),
                form.Speed->Series4->Count(), form.Track->Series3->Count());
    fs::remove_all(root);
    return 0;
}

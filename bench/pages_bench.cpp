// The two pages on a long run, on the real window (1600 x 1000, offscreen), each action
// measured until everything it changes is painted: switching 回放 ⇄ 分析 (goal: 50 ms to the
// first painted frame), and a go-to (what a click on the strip runs) with four plots of six
// values and 统计 shown, on either page (goal: 16 ms median, 50 ms at worst). Prints
// medians and worst cases.
// Usage: pages_bench [FIELDS]   (default 1,000,000; a run of that many fields is made from
// 1,000 records linked under every number, and removed)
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

namespace {

double Worst(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int fields = argc > 1 ? std::atoi(argv[1]) : 1000000;
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("smartcar-pages-" + std::to_string(::getpid()));
    bench::WriteLinkedRecords(root / "d/data", fields);
    ::setenv("SMARTCAR_DRIVE_ROOT", (root / "elsewhere").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);

    QApplication application(argc, argv);
    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.resize(1600, 1000);
    form.show();
    form.OpenRun(QString::fromStdString((root / "d").string()));
    while (form.LastSurvey() == nullptr)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    using smartcar::RunValue;
    const std::vector<RunValue> six = {
        RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::P},
        RunValue{RunValue::Kind::B},     RunValue{RunValue::Kind::K},
        RunValue{RunValue::Kind::Sum},   RunValue{RunValue::Kind::RowCount}};
    form.Panels->SetPlots({six, six, six, six});
    form.Pages->Show(smartcar::WindowPages::Page::Analysis);
    for (QDockWidget* dock : form.Panels->Docks())
        dock->show();
    form.StatsDock->show();
    form.StatsDock->raise();
    QImage frame(form.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QApplication::processEvents();
        form.render(&frame);
    };
    // Everything drawn once (the plots' first pass over the run, the statistics) before
    // anything is timed.
    for (int i = 0; i < 20; ++i) {
        paint();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QElapsedTimer clock;
    std::vector<double> toAnalysis, toReplay;
    for (int r = 0; r < 20; ++r) {
        clock.start();
        form.Pages->Show(smartcar::WindowPages::Page::Replay);
        paint();
        toReplay.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.start();
        form.Pages->Show(smartcar::WindowPages::Page::Analysis);
        paint();
        toAnalysis.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "fields %d: to 分析 %.2f ms median, %.2f ms worst; to 回放 %.2f ms median, "
        "%.2f ms worst (goal <= 50)\n",
        fields, Median(toAnalysis), Worst(toAnalysis), Median(toReplay), Worst(toReplay));
    std::mt19937 random(1);
    for (const auto page :
         {smartcar::WindowPages::Page::Analysis, smartcar::WindowPages::Page::Replay}) {
        form.Pages->Show(page);
        paint();
        std::vector<double> goTo;
        for (int r = 0; r < 200; ++r) {
            const int field = std::uniform_int_distribution<>(1, fields)(random);
            clock.start();
            form.GoToField(field);
            form.PollStrip();
            paint();
            goTo.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "go-to on %s, 4 plots of 6 values and 统计: %.2f ms median, %.2f ms worst "
            "(goal <= 16, <= 50)\n",
            page == smartcar::WindowPages::Page::Analysis ? "分析" : "回放", Median(goTo),
            Worst(goTo));
    }
    form.close();
    fs::remove_all(root);
    return 0;
}

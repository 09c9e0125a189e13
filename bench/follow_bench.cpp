// Following a run while it is written: a writer process writes records (each under an
// exclusive lock, as a logger does) and pictures at 60 fields a second; the window follows
// it (跟随最新) with the strip and two plots shown. Prints the time from each record's file
// closed (its lock released) to its field shown in the window's current-field box: median,
// 99th percentile and the worst (goal: 99th within 100 ms with notices, 1.2 s with the
// poll), and the window process's share of a core while it follows (goal at most 25 %).
// Usage: follow_bench [SECONDS] [FIELDS_BEFORE]   (SMARTCAR_WATCH=poll for the poll)
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/window/main_window.h"
#include "support/locked_writer.h"
#include "support/record_lines.h"
#include "support/tiny_bmp.h"

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Name(const QString& run, const char* folder, int field, const char* ending) {
    char name[32];
    std::snprintf(name, sizeof name, "/%s/%.4d.%s", folder, field, ending);
    return run.toStdString() + name;
}

double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int before = argc > 2 ? std::atoi(argv[2]) : 100;
    const int fields = seconds * 60;
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString run = dir.path();
    QDir(run).mkpath(QStringLiteral("data"));
    QDir(run).mkpath(QStringLiteral("image"));
    const std::string picture = smartcar::test::TinyBmp();
    const auto line = [](int f) {
        return smartcar::test::MakeLine(40 + f % 60, 9, 30, 1, 2, 3, 40);
    };
    for (int f = 1; f <= before; ++f) {
        std::ofstream(Name(run, "data", f, "txt")) << line(f);
        std::ofstream(Name(run, "image", f, "bmp"), std::ios::binary) << picture;
    }
    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.resize(1600, 1000);
    form.StripDock->show();
    form.PlotDock->show();
    form.Panels->Add({smartcar::RunValue{smartcar::RunValue::Kind::Sum}})->parentWidget()->show();
    form.show();
    form.OpenRun(run);
    // Until the window is as a user finds it: watching, and the count box the design leaves
    // empty at start filled by its guard (a step before then says it is empty).
    while (!form.Follower->Watching() || form.Edit2->text().isEmpty())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();  // the watcher's first news
    form.Follower->FollowNewestAction->setChecked(true);
    const std::size_t places = static_cast<std::size_t>(before + fields + 1);
    // When each record's file was closed, written by the writer into memory both share.
    auto* closed =
        static_cast<double*>(mmap(nullptr, places * sizeof(double), PROT_READ | PROT_WRITE,
                                  MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    std::fill(closed, closed + places, 0.0);
    std::vector<double> shown(places, 0.0);
    QObject::connect(form.Edit3, &QLineEdit::textChanged, [&](const QString& text) {
        const int f = text.toInt();
        if (f > 0 && static_cast<std::size_t>(f) < places &&
            shown[static_cast<std::size_t>(f)] == 0)
            shown[static_cast<std::size_t>(f)] = Now();
    });
    const double cpuBefore = CpuSeconds();
    const double start = Now();
    const pid_t writer = fork();
    if (writer == 0) {
        for (int k = 1; k <= fields; ++k) {
            const int f = before + k;
            const double due = start + k / 60.0;
            while (Now() < due)
                usleep(500);
            smartcar::test::WriteLocked(Name(run, "image", f, "bmp"), picture,
                                        std::chrono::milliseconds(0));
            smartcar::test::WriteLocked(Name(run, "data", f, "txt"), line(f),
                                        std::chrono::milliseconds(2));
            closed[f] = Now();
        }
        _exit(0);
    }
    {
        QEventLoop following;
        QTimer::singleShot(static_cast<int>((seconds + 1.5) * 1000), &following, &QEventLoop::quit);
        following.exec();
    }
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = Now() - start;
    waitpid(writer, nullptr, 0);
    std::vector<double> latencies;
    int missed = 0;
    for (int f = before + 1; f <= before + fields; ++f) {
        if (closed[f] > 0 && shown[static_cast<std::size_t>(f)] > 0)
            latencies.push_back((shown[static_cast<std::size_t>(f)] - closed[f]) * 1000);
        else
            ++missed;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty() ? -1.0
                                 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    std::printf(
        "%s, %d fields before, %d written at 60 a second: shown %zu (%d not shown as "
        "the newest: a later one landed first)\n"
        "closed to shown: median %.1f ms, 99th percentile %.1f ms, worst %.1f ms\n"
        "window process: %.1f %% of a core while following\n",
        form.Follower->Status->toolTip().toStdString().c_str(), before, fields, latencies.size(),
        missed, at(0.5), at(0.99), latencies.empty() ? -1.0 : latencies.back(), 100 * cpu / wall);
    return 0;
}

// A soak: the real window with its own timers for an hour (by default): data at 25 ms and
// the linked picture show at 5 ms through 640 x 480 pictures, every hundredth record and
// every hundredth picture failing, the problems list open, the error box accepted once a
// minute as a user would. Every minute it prints the resident memory, the open files, the
// timers registered with the event loop, how far both players got, the problems list's
// entries and the chart's points. Goal: memory flat after the first minutes except the
// charts' history and the problems list's bounded entries; open files and timers constant.
// Usage: soak_bench [MINUTES] [SECONDS_BETWEEN_SAMPLES] [data|pictures]
//        soak_bench --history-cost   what a playback step adds to the charts' history and a
//                                    failure to the problems list, in resident bytes
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/panels/error_report.h"
#include "app/panels/problem_log.h"
#include "app/window/main_window.h"
#include "charts/series.h"
#include "charts/speed_chart.h"
#include "images/image_player.h"
#include "playback/data_playback.h"
#include "sample_records.h"

namespace fs = std::filesystem;

namespace {

// Field files as links to a few distinct files, so an hour's worth costs no disk.
void LinkFields(const fs::path& folder, int count, const char* extension,
                const std::vector<fs::path>& distinct, const fs::path& bad, int badEvery,
                int badAt) {
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%.4d%s", n, extension);
        const fs::path& target =
            n % badEvery == badAt ? bad : distinct[static_cast<std::size_t>(n) % distinct.size()];
        fs::create_symlink(target, folder / name);
    }
}

fs::path MakeRun(int minutes) {
    const fs::path root =
        fs::temp_directory_path() / ("smartcar-soak-" + std::to_string(::getpid()));
    const fs::path data = root / "d/data";
    const fs::path image = root / "d/image";
    const fs::path distinct = root / "distinct";
    fs::create_directories(data);
    fs::create_directories(image);
    fs::create_directories(distinct);
    std::vector<fs::path> records;
    for (int f = 1; f <= 1000; ++f) {
        std::string name = "r";  // appended: GCC 12 warns wrongly on "r" + std::string
        name += std::to_string(f);
        records.push_back(distinct / name);
        std::ofstream(records.back()) << bench::RecordLine(f);
    }
    std::vector<fs::path> pictures;
    for (int p = 0; p < 4; ++p) {
        QImage picture(640, 480, QImage::Format_RGB888);
        picture.fill(QColor(40 * p, 255 - 40 * p, 128));
        std::string name = "p";
        name += std::to_string(p);
        pictures.push_back(distinct / (name + ".bmp"));
        picture.save(QString::fromStdString(pictures.back().string()), "BMP");
    }
    std::ofstream(distinct / "bad.txt") << "not a record\r\n";
    std::ofstream(distinct / "bad.bmp") << "BM this is not a picture";
    // A fifth more than the timers can reach in the time.
    const int fields = minutes * 60 * 40 * 6 / 5;
    LinkFields(data, fields, ".txt", records, distinct / "bad.txt", 100, 0);
    LinkFields(image, minutes * 60 * 200 * 6 / 5, ".bmp", pictures, distinct / "bad.bmp", 100, 50);
    return root;
}

int OpenFiles() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// Timers registered with the event loop by every object of every window.
int RegisteredTimers() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int timers = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        timers += static_cast<int>(dispatcher->registeredTimers(window).size());
        for (QObject* child : window->findChildren<QObject*>())
            timers += static_cast<int>(dispatcher->registeredTimers(child).size());
    }
    return timers;
}

// The resident memory a step's chart points take, added as a step adds them, and the
// memory of one entry of the problems list: what the soak's growth is to be set against.
int HistoryCost() {
    constexpr int kSteps = 200000;
    // As a playback step adds them: the speed chart's trace, its setpoint line and the
    // setpoint's ends; the track picture's centre line.
    smartcar::Series speed(smartcar::SeriesKind::Line, {});
    smartcar::Series setpoint(smartcar::SeriesKind::Line, {});
    const long before = bench::ResidentKiB();
    for (int f = 1; f <= kSteps; ++f) {
        setpoint.Add(0, 50);
        setpoint.Add(70, 50);
        speed.Add(f, 40 + f % 30);
        setpoint.Add(f + 10, 50);
    }
    const long charts = bench::ResidentKiB() - before;
    smartcar::Series reference(smartcar::SeriesKind::Line, {});
    const long beforeReference = bench::ResidentKiB();
    for (int f = 1; f <= kSteps; ++f) {
        reference.Add(0, 0);
        reference.Add(0, 50);
    }
    const long track = bench::ResidentKiB() - beforeReference;
    constexpr int kEntries = 10000;
    smartcar::ProblemLog log;
    const long beforeLog = bench::ResidentKiB();
    for (int i = 0; i < kEntries; ++i) {
        log.Add({QDateTime::currentDateTime(), QStringLiteral("数据播放 · 第 %1 场").arg(i),
                 QStringLiteral("d:\\data\\%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                 QStringLiteral("'not a record' is not a valid integer value.")});
    }
    const long entries = bench::ResidentKiB() - beforeLog;
    std::printf("speed chart history: %.1f bytes a step (%d steps: %ld KiB)\n",
                charts * 1024.0 / kSteps, kSteps, charts);
    std::printf("track picture history: %.1f bytes a step (%d steps: %ld KiB)\n",
                track * 1024.0 / kSteps, kSteps, track);
    std::printf("problems list: %.1f bytes an entry (%d entries: %ld KiB), at most %zu entries\n",
                entries * 1024.0 / kEntries, kEntries, entries, smartcar::ProblemLog::kCapacity);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says at every dialog that it keeps no size hints.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%d: %s\n", static_cast<int>(type), qPrintable(text));
    });
    if (argc > 1 && std::string(argv[1]) == "--history-cost") {
        QApplication application(argc, argv);
        return HistoryCost();
    }
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    const int sampleSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
    // "data" or "pictures" plays only that player, to tell their memory apart.
    const std::string only = argc > 3 ? argv[3] : "";
    QApplication application(argc, argv);
    const fs::path root = MakeRun(minutes);
    ::setenv("SMARTCAR_DRIVE_ROOT", (root / "elsewhere").c_str(), 1);

    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.OpenRun(QString::fromStdString((root / "d").string()));
    form.ShowAsDesigned();
    form.ShowProblems();
    form.ComboBox1->setCurrentText(QStringLiteral("25"));
    form.ComboBox3->setCurrentText(QStringLiteral("5"));
    form.Edit2->setText(QString::number(minutes * 60 * 40 * 6 / 5));
    form.Edit6->setText(QStringLiteral("99999999"));
    form.CheckBox1->setChecked(only.empty());  // 开始 starts the picture show too
    // The polls take the new intervals within their own.
    QTimer::singleShot(1000, &form, [&form, &only] {
        if (only == "pictures")
            form.Button10->Click();
        else
            form.Button2->Click();
    });

    std::printf(
        "minute  resident_KiB  open_files  timers  fields  pictures  problems  speed_points\n");
    QElapsedTimer clock;
    clock.start();
    struct Sample {
        double minute;
        long resident;
        int files, timers;
    };
    std::vector<Sample> samples;
    const auto sample = [&] {
        // The user answers the box; later failures of the same kind go to the status line.
        if (QMessageBox* box = form.Report->Box())
            box->accept();
        const Sample s{clock.elapsed() / 60000.0, bench::ResidentKiB(), OpenFiles(),
                       RegisteredTimers()};
        samples.push_back(s);
        std::printf("%6.1f  %12ld  %10d  %6d  %6d  %8d  %8d  %12zu\n", s.minute, s.resident,
                    s.files, s.timers, form.Playback->FieldNumber, form.Pictures->ImageNumber,
                    form.Problems->rowCount(), form.Speed->Series1->Count());
        std::fflush(stdout);
        if (samples.size() >= static_cast<std::size_t>(minutes * 60 / sampleSeconds))
            QApplication::quit();
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &form, sample);
    sampler.start(sampleSeconds * 1000);
    QApplication::exec();

    // Growth after the first five minutes (or the first fifth of a shorter soak).
    const double settle = std::min(5.0, minutes / 5.0);
    const Sample* first = nullptr;
    for (const Sample& s : samples) {
        if (first == nullptr && s.minute >= settle)
            first = &s;
    }
    if (first != nullptr && &samples.back() != first) {
        const Sample& last = samples.back();
        std::printf(
            "after minute %.1f: resident %+ld KiB (%.1f KiB a minute), open files %+d, "
            "timers %+d\n",
            first->minute, last.resident - first->resident,
            (last.resident - first->resident) / (last.minute - first->minute),
            last.files - first->files, last.timers - first->timers);
    }
    fs::remove_all(root);
    return 0;
}

// The picture show of the real window at its fastest interval: 2,000 distinct 640 x 480
// 24-bit pictures at 5 ms, from 播放图像 until the show stops at its last picture. Goal: at
// most 1.1 x the 10 s the interval allows. Prints the time, the ratio, and the longest gap
// between two pictures shown. With --panel, every field also has a record of 50 rows and
// 图像 is open at about 1,200 x 900, drawing each picture with its rows: it must
// keep up as well, painting at most once a picture (its paints are counted), never queued.
// Also prints the window's share of a core during the show (user and system time over the
// wall time). Goal: at most 25 %.
// Usage: picture_show_bench [PICTURES] [--panel]   (under xvfb-run, or offscreen)
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/resource.h>

#include "app/window/main_window.h"
#include "controls/timer.h"
#include "images/image_player.h"
#include "support/record_lines.h"

namespace fs = std::filesystem;

namespace {

// The CPU time this process has used, user and system.
double CpuSeconds() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// Counts the paints a widget receives.
class PaintCount : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int pictures = 2000;
    bool panel = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--panel")
            panel = true;
        else
            pictures = std::atoi(argv[i]);
    }
    QApplication application(argc, argv);
    const fs::path root =
        fs::temp_directory_path() / ("smartcar-show-" + std::to_string(::getpid()));
    fs::create_directories(root / "d/data");
    fs::create_directories(root / "d/image");
    for (int n = 1; n <= pictures; ++n) {
        QImage picture(640, 480, QImage::Format_RGB888);
        picture.fill(QColor(n % 256, (n / 256) % 256, 128));
        char name[32];
        std::snprintf(name, sizeof name, "%.4d.bmp", n);
        picture.save(QString::fromStdString((root / "d/image" / name).string()), "BMP");
        if (panel) {
            std::snprintf(name, sizeof name, "%.4d.txt", n);
            std::ofstream(root / "d/data" / name, std::ios::binary)
                << smartcar::test::MakeLine(50, 49, -100 + n % 50, 1, 2, 3, 20) << "\r\n";
        }
    }
    ::setenv("SMARTCAR_DRIVE_ROOT", (root / "elsewhere").c_str(), 1);

    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.OpenRun(QString::fromStdString((root / "d").string()));
    form.ShowAsDesigned();
    form.ComboBox3->setCurrentText(QStringLiteral("5"));
    form.Edit6->setText(QString::number(pictures));  // the show stops at its last picture
    PaintCount panelPaints;
    if (panel) {
        form.PictureWindow->ShowAction()->trigger();
        // As large as the case: the picture about 1,200 x 900.
        QDockWidget* dock = form.PictureWindow->Dock();
        dock->setFloating(true);
        dock->resize(1220, 1070);
        form.PictureWindow->Panel()->View()->installEventFilter(&panelPaints);
    }

    QElapsedTimer clock;
    double cpuAtStart = 0;
    qint64 lastShown = 0;
    qint64 longestGap = 0;
    int lastNumber = 0;
    QTimer watch;  // the picture number, every millisecond
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        if (!clock.isValid())
            return;
        const int number = form.Pictures->ImageNumber;
        if (number != lastNumber) {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastShown);
            lastShown = now;
            lastNumber = number;
        }
        if (number == pictures && !form.ImageTimer->Enabled()) {
            const double seconds = clock.nsecsElapsed() / 1e9;
            const double allowed = pictures * 0.005;
            std::printf(
                "%d pictures at 5 ms: %.3f s, %.3fx the %.1f s the interval allows; "
                "longest gap %.1f ms\n",
                pictures, seconds, seconds / allowed, allowed, longestGap / 1e6);
            std::printf("CPU during the show: %.0f %% of a core\n",
                        100 * (CpuSeconds() - cpuAtStart) / seconds);
            if (panel) {
                const QWidget* view = form.PictureWindow->Panel()->View();
                std::printf("图像 open (%s, %dx%d): %d paints for %d pictures\n",
                            form.PictureWindow->Dock()->isFloating() ? "floating" : "docked",
                            view->width(), view->height(), panelPaints.paints, pictures);
            }
            QApplication::quit();
        }
    });
    watch.setTimerType(Qt::PreciseTimer);
    watch.start(1);
    // The interval poll takes the new interval within its own; then 播放图像.
    QTimer::singleShot(500, &form, [&] {
        if (form.ImageTimer->Interval() != 5) {
            std::fprintf(stderr, "the picture interval is %d, not 5\n",
                         form.ImageTimer->Interval());
            QApplication::exit(1);
            return;
        }
        clock.start();
        cpuAtStart = CpuSeconds();
        form.Button10->Click();
    });
    const int status = QApplication::exec();
    fs::remove_all(root);
    return status;
}

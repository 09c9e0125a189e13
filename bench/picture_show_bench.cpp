// The picture show of the real window at its fastest interval: 2,000 distinct 640 x 480
// 24-bit pictures at 5 ms, from 播放图像 until the show stops at its last picture. Goal: at
// most 1.1 x the 10 s the interval allows. Prints the time, the ratio, and the longest gap
// between two pictures shown.
// Usage: picture_show_bench [PICTURES]   (under xvfb-run for the X platform, or offscreen)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "controls/timer.h"
#include "images/image_player.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 2000;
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
    }
    ::setenv("SMARTCAR_DRIVE_ROOT", (root / "elsewhere").c_str(), 1);

    smartcar::TForm1 form(QStringLiteral("smartcar-replay"));
    form.OpenRun(QString::fromStdString((root / "d").string()));
    form.ShowAsDesigned();
    form.ComboBox3->setCurrentText(QStringLiteral("5"));
    form.Edit6->setText(QString::number(pictures));  // the show stops at its last picture

    QElapsedTimer clock;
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
        form.Button10->Click();
    });
    const int status = QApplication::exec();
    fs::remove_all(root);
    return status;
}

// The picture panel beside the design's picture step for the same picture: a 640 x 480
// field picture with its record's 50 rows, shown by 图像 at 1,200 x 900 (its rows read,
// its grey levels and Otsu's threshold taken, painted), against Image1's step (the file
// loaded, stretched to the control, painted), measured in turn in one loop. Goal: the
// panel within 2x of the step. And the grey levels with Otsu's threshold of such a picture
// alone. Goal: 1 ms.
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "camera/grey_levels.h"
#include "camera/picture_panel.h"
#include "images/picture_control.h"
#include "images/picture_file.h"
#include "median.h"
#include "qt_bench_main.h"
#include "records/drive_path.h"

namespace {

namespace fs = std::filesystem;

// Dark floor, a light track bending across it, a red centre line: the sample's look at
// 640 x 480, so that the grey levels are a camera's, not one colour.
QImage TrackPicture() {
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(QColor(40, 70, 40));
    QPainter p(&image);
    for (int y = 0; y < 480; ++y) {
        const int c = 320 + (480 - y) * (480 - y) / 900;
        p.fillRect(c - 90, y, 180, 1, Qt::white);
        p.fillRect(c - 2, y, 4, 1, QColor(200, 0, 0));
    }
    return image;
}

std::string RecordLine() {
    char field[16];
    std::string line = "  52  49";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", -100 + 4 * i);
        line += field;
    }
    line += "   -1234     567      89";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", 60 - i / 2);
        line += field;
    }
    return line + "\r\n";
}

struct Run {
    Run() : root(fs::temp_directory_path() / ("smartcar-panel-" + std::to_string(::getpid()))) {
        fs::create_directories(root / "data");
        fs::create_directories(root / "image");
        std::ofstream(root / "data" / "0001.txt") << RecordLine();
        TrackPicture().save(QString::fromStdString((root / "image" / "0001.bmp").string()), "BMP");
        smartcar::SetDriveFolder('d', root.string());
    }
    ~Run() {
        smartcar::SetDriveFolder('d', "");
        fs::remove_all(root);
    }
    fs::path root;
};

// The panel on the run, its picture 1,200 x 900.
void ShowAt1200x900(smartcar::PicturePanel& panel, const Run& run) {
    panel.OpenRun(QString::fromStdString(run.root.string()));
    panel.View()->setFixedSize(1200, 900);
    panel.adjustSize();
    panel.show();
}

void PanelBesideImage1(benchmark::State& state) {
    Run run;
    smartcar::PictureControl image1;
    image1.resize(297, 201);
    QImage image1Target(297, 201, QImage::Format_ARGB32_Premultiplied);
    smartcar::PicturePanel panel;
    ShowAt1200x900(panel, run);
    QImage panelTarget(1200, 900, QImage::Format_ARGB32_Premultiplied);
    // Image1 stretched to the panel's size too: the same step drawing as many pixels.
    smartcar::PictureControl large;
    large.resize(1200, 900);
    std::vector<double> steps, panels, larges;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        image1.SetPicture(smartcar::LoadPictureFile("d:\\image\\0001.bmp"));
        image1.render(&image1Target);
        const auto t1 = Clock::now();
        panel.ShowPicture(1, 1, image1.Picture());
        panel.View()->render(&panelTarget);
        const auto t2 = Clock::now();
        large.SetPicture(smartcar::LoadPictureFile("d:\\image\\0001.bmp"));
        large.render(&panelTarget);
        const auto t3 = Clock::now();
        steps.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        panels.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        larges.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    const double step = Median(steps);
    const double shown = Median(panels);
    const double large1200 = Median(larges);
    state.counters["image1_step_us"] = step;
    state.counters["image1_1200x900_us"] = large1200;
    state.counters["panel_us"] = shown;
    state.counters["ratio"] = shown / step;
    state.counters["ratio_same_size"] = shown / large1200;
}
BENCHMARK(PanelBesideImage1)->Unit(benchmark::kMicrosecond);

// Its parts: taking the picture (rows, levels) and painting it.
void PanelParts(benchmark::State& state) {
    Run run;
    smartcar::PicturePanel panel;
    ShowAt1200x900(panel, run);
    QImage panelTarget(1200, 900, QImage::Format_ARGB32_Premultiplied);
    const smartcar::FieldPicture picture = smartcar::LoadPictureFile("d:\\image\\0001.bmp");
    std::vector<double> takes, paints;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const QImage upright = picture.Upright();
        const auto t0 = Clock::now();
        panel.ShowPicture(1, 1, upright);
        const auto t1 = Clock::now();
        panel.View()->render(&panelTarget);
        const auto t2 = Clock::now();
        takes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        paints.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.counters["take_us"] = Median(takes);
    state.counters["paint_us"] = Median(paints);
}
BENCHMARK(PanelParts)->Unit(benchmark::kMicrosecond);

// The largest picture the reader takes in 8 bits, 16,000 x 16,000, shown by 图像 and
// painted at 1,200 x 900 (the window's hold-up for such a picture; goal: 100 ms).
void HugePicture(benchmark::State& state) {
    Run run;
    smartcar::PicturePanel panel;
    ShowAt1200x900(panel, run);
    QImage huge(16000, 16000, QImage::Format_Grayscale8);
    for (int y = 0; y < huge.height(); ++y)
        std::memset(huge.scanLine(y), y % 256, static_cast<std::size_t>(huge.width()));
    QImage target(1200, 900, QImage::Format_ARGB32_Premultiplied);
    std::int32_t field = 0;
    for (auto _ : state) {
        ++field;
        panel.ShowPicture(field, field, huge);
        panel.View()->render(&target);
    }
}
BENCHMARK(HugePicture)->Unit(benchmark::kMillisecond)->Iterations(5);

void GreyLevelsAndOtsu(benchmark::State& state) {
    Run run;
    const QImage picture = smartcar::LoadPictureFile("d:\\image\\0001.bmp").Upright();
    for (auto _ : state) {
        const smartcar::GreyHistogram levels = smartcar::GreyLevelsOf(picture);
        benchmark::DoNotOptimize(smartcar::OtsuThreshold(levels));
    }
    state.counters["format"] = picture.format();
}
BENCHMARK(GreyLevelsAndOtsu)->Unit(benchmark::kMicrosecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

// One picture step: load a 24-bit BMP and draw it scaled to Image1's 297 x 201, beside
// reading the same file's bytes alone. Goal: the step within 5x of reading the bytes
// (StepBesideFloor prints both and their ratio, measured in turn in one loop).
#include <fcntl.h>
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "images/picture_control.h"
#include "images/picture_file.h"
#include "median.h"
#include "qt_bench_main.h"

namespace {

std::string WriteBmp(int width, int height) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("smartcar-bench-" + std::to_string(width) + "-" + std::to_string(::getpid()) + ".bmp");
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(30, 90, 30));
    image.save(QString::fromStdString(path.string()), "BMP");
    return path.string();
}

void LoadAndScale(benchmark::State& state) {
    const std::string path =
        WriteBmp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    smartcar::PictureControl image1;
    image1.resize(297, 201);
    QImage target(297, 201, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image1.SetPicture(smartcar::LoadFieldPicture(path));
        image1.render(&target);
    }
    std::filesystem::remove(path);
}
BENCHMARK(LoadAndScale)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void ReadBytesOnly(benchmark::State& state) {
    const std::string path =
        WriteBmp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<char> buffer(2 * 1024 * 1024);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
    std::filesystem::remove(path);
}
BENCHMARK(ReadBytesOnly)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);

// The step and its floor in turn, so that both meet the same machine; medians of each.
void StepBesideFloor(benchmark::State& state) {
    const std::string path =
        WriteBmp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    smartcar::PictureControl image1;
    image1.resize(297, 201);
    QImage target(297, 201, QImage::Format_ARGB32_Premultiplied);
    std::vector<char> buffer(2 * 1024 * 1024);
    std::vector<double> floors, steps;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        const auto t1 = Clock::now();
        image1.SetPicture(smartcar::LoadFieldPicture(path));
        image1.render(&target);  // the control's own paint, as the window does it
        const auto t2 = Clock::now();
        floors.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        steps.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double floor = Median(floors);
    const double step = Median(steps);
    state.counters["floor_us"] = floor;
    state.counters["step_us"] = step;
    state.counters["ratio"] = step / floor;
    std::filesystem::remove(path);
}
BENCHMARK(StepBesideFloor)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

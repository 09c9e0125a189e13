// One picture step: load a 24-bit BMP and draw it scaled to Image1's 297 x 201, beside
// reading the same file's bytes alone. Goal: under 2 ms per step for 640 x 480.
#include <fcntl.h>
#include <unistd.h>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <vector>

#include "images/picture_control.h"
#include "images/picture_file.h"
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
    QImage target(297, 201, QImage::Format_RGB32);
    for (auto _ : state) {
        image1.SetPicture(smartcar::LoadPicturePath(path));
        QPainter painter(&target);
        painter.drawImage(target.rect(), image1.Picture());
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

}  // namespace

SMARTCAR_QT_BENCHMARK_MAIN()

#include "overview/run_strip.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QSignalSpy>

#include "records/drive_path.h"
#include "runs/run_survey.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

int PixelsOf(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return n;
}

// A paint never waits for a picture: the first shows places, the thumbnails come after.
TEST(RunStrip, ThumbnailsAreMadeOffThePaintAndDrawnWhenReady) {
    test::TempDir dir;
    QImage red(32, 24, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    for (int f = 1; f <= 50; ++f) {
        const auto path = dir.Path() / "d" / "image" /
                          (QStringLiteral("%1.bmp").arg(f, 4, 10, QLatin1Char('0')).toStdString());
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(red.save(QString::fromStdString(path.string()), "BMP"));
    }
    SetDriveFolder('d', (dir.Path() / "d").string());
    auto model = std::make_shared<RunModel>();
    SurveyRun((dir.Path() / "d").string(), nullptr, model.get());
    RunStrip strip;
    strip.resize(700, 200);
    strip.SetModel(model);
    const QRect lane = strip.LaneRect(RunStrip::Lane::Thumbnails);
    QImage image(strip.size(), QImage::Format_RGB32);
    QSignalSpy ready(&strip.Pictures(), &Thumbnails::Ready);
    strip.render(&image);
    EXPECT_EQ(PixelsOf(image, lane, QColor(255, 0, 0)), 0) << "nothing made before the paint";
    for (int i = 0; i < 50 && PixelsOf(image, lane, QColor(255, 0, 0)) == 0; ++i) {
        ready.wait(100);
        image.fill(Qt::white);
        strip.render(&image);
    }
    EXPECT_GT(PixelsOf(image, lane, QColor(255, 0, 0)), 100);
    SetDriveFolder('d', {});
}

}  // namespace
}  // namespace smartcar

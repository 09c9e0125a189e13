#include "images/picture_file.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "records/error.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::DriveRootOverride;
using test::TempDir;

std::string Bmp(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

std::string LoadFailure(const std::string& name) {
    return test::FailureOf([&] { LoadPictureFile(name); });
}

TEST(PictureFile, NamesThePictureOfAField) {
    EXPECT_EQ(BuildPictureFileName(7), "d:\\image\\0007.bmp");
    EXPECT_EQ(BuildPictureFileName(-10), "d:\\image\\-0010.bmp");
    EXPECT_EQ(BuildPictureFileName(12345), "d:\\image\\12345.bmp");
}

TEST(PictureFile, LoadsAValidBitmap) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    dir.Write("d/image/0001.bmp", Bmp(320, 240));
    const QImage image = LoadPictureFile("d:\\image\\0001.bmp");
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(10, 200, 30));
}

TEST(PictureFile, EveryBadFileGivesItsMessage) {
    TempDir dir;
    DriveRootOverride root(dir.Path());
    const std::string full = (dir.Path() / "d/image").string();
    std::filesystem::create_directories(dir.Path() / "d/image/0002.bmp");
    dir.Write("d/image/0003.bmp", "");
    dir.Write("d/image/0004.bmp", "BM34567890");
    dir.Write("d/image/0005.bmp", "XX" + Bmp(8, 8).substr(2));
    std::string damaged = Bmp(64, 64);
    damaged.resize(70);  // a valid header, then the pixels cut short
    dir.Write("d/image/0006.bmp", damaged);
    std::string huge = Bmp(8, 8);
    for (int at : {18, 22}) {  // width and height: 100000 each
        const std::uint32_t v = 100000;
        for (int i = 0; i < 4; ++i)
            huge[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
    }
    dir.Write("d/image/0007.bmp", huge);

    EXPECT_EQ(LoadFailure("d:\\image\\0001.bmp"),
              "Cannot open file \"" + full + "/0001.bmp\". No such file or directory");
    EXPECT_EQ(LoadFailure("d:\\image\\0002.bmp"),
              "Cannot open file \"" + full + "/0002.bmp\". Is a directory");
    EXPECT_EQ(LoadFailure("d:\\image\\0003.bmp"), "(no error)");
    EXPECT_TRUE(LoadPictureFile("d:\\image\\0003.bmp").isNull())
        << "an empty file: an empty picture";
    EXPECT_EQ(LoadFailure("d:\\image\\0004.bmp"), "Stream read error");
    EXPECT_EQ(LoadFailure("d:\\image\\0005.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(LoadFailure("d:\\image\\0006.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(LoadFailure("d:\\image\\0007.bmp"), "Bitmap image is not valid");
}

}  // namespace
}  // namespace smartcar

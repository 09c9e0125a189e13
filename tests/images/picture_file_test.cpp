#include "images/picture_file.h"

#include "images/picture_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <random>

#include "records/error.h"
#include "records/picture_header.h"
#include "records/shared_file.h"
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
    const QImage image = LoadPictureFile("d:\\image\\0001.bmp").Upright();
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
    EXPECT_TRUE(LoadPictureFile("d:\\image\\0003.bmp").rows.isNull())
        << "an empty file: an empty picture";
    EXPECT_EQ(LoadFailure("d:\\image\\0004.bmp"), "Stream read error");
    EXPECT_EQ(LoadFailure("d:\\image\\0005.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(LoadFailure("d:\\image\\0006.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(LoadFailure("d:\\image\\0007.bmp"), "Bitmap image is not valid");
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// An 8-bit run-length picture of one colour whose rows after the fourth are never written:
// the data ends early with the end-of-bitmap code, as an encoder of a blank picture may do.
std::string EarlyEndingRle8(std::uint32_t width, std::uint32_t height) {
    std::string data;
    for (int row = 0; row < 4; ++row) {
        for (std::uint32_t left = width; left > 0;) {
            const std::uint32_t run = std::min<std::uint32_t>(left, 255);
            data += {static_cast<char>(run), '\0'};
            left -= run;
        }
        data += {'\0', '\0'};  // end of line
    }
    data += {'\0', '\1'};  // end of bitmap
    std::string header(14 + 40, '\0');
    header[0] = 'B';
    header[1] = 'M';
    const std::string palette = {30, static_cast<char>(200), 10, 0};  // index 0, stored B G R
    Put32(header, 2, static_cast<std::uint32_t>(header.size() + palette.size() + data.size()));
    Put32(header, 10, static_cast<std::uint32_t>(header.size() + palette.size()));
    Put32(header, 14, 40);
    Put32(header, 18, width);
    Put32(header, 22, height);
    header[26] = 1;  // planes
    header[28] = 8;  // bits per pixel
    header[30] = 1;  // BI_RLE8
    Put32(header, 34, static_cast<std::uint32_t>(data.size()));
    Put32(header, 46, 1);  // colours used
    return header + palette + data;
}

TEST(PictureFile, ARunLengthPictureThatEndsEarlyLoads) {
    TempDir dir;
    const std::string rle = EarlyEndingRle8(1000, 1000);
    ASSERT_LT(rle.size(), 1100u);
    const std::string path = dir.Write("blank.bmp", rle);
    const QImage image = LoadPicturePath(path);
    ASSERT_EQ(image.size(), QSize(1000, 1000));
    EXPECT_EQ(image.pixelColor(0, 999), QColor(10, 200, 30)) << "a written row";
    EXPECT_EQ(image.pixelColor(999, 0), QColor(10, 200, 30)) << "a row after the end code";
}

// A picture with the old 12-byte header, whose header the pre-check cannot judge, cut short
// after three of its rows, stored either way up: the rows the file lacks are black, never
// what the memory held (freed pictures of the same size are left behind to make that
// memory look like one).
TEST(PictureFile, RowsAShortPictureLacksAreBlack) {
    TempDir dir;
    constexpr int kWidth = 16, kHeight = 8, kRows = 3;
    for (const bool topDown : {false, true}) {
        std::string bmp(14 + 12, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        Put32(bmp, 10, 26);
        Put32(bmp, 14, 12);
        bmp[18] = kWidth;
        bmp[20] = static_cast<char>(topDown ? -kHeight : kHeight);  // 16 bits, signed
        bmp[21] = static_cast<char>(topDown ? 0xff : 0);
        bmp[22] = 1;   // planes
        bmp[24] = 24;  // bits per pixel
        for (int i = 0; i < kRows * kWidth; ++i)
            bmp += {'\x20', '\x40', '\x60'};  // stored B G R
        Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
        const std::string path = dir.Write("short.bmp", bmp);
        for (int attempt = 0; attempt < 20; ++attempt) {
            for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
                QImage litter(kWidth, kHeight, format);
                litter.fill(QColor(0xab, 0xcd, 0xef));
            }
            const QImage image = LoadPicturePath(path);
            ASSERT_EQ(image.size(), QSize(kWidth, kHeight)) << topDown;
            for (int y = 0; y < kHeight; ++y) {
                const bool read = topDown ? y < kRows : y >= kHeight - kRows;
                const QColor expected = read ? QColor(0x60, 0x40, 0x20) : QColor(0, 0, 0);
                for (int x = 0; x < kWidth; ++x)
                    ASSERT_EQ(image.pixelColor(x, y), expected) << x << ", " << y << " " << topDown;
            }
        }
    }
}

TEST(PictureFile, APixelOffsetInsideTheColourTableReadsAsQtsReaderDoes) {
    TempDir dir;
    std::string bmp(14 + 40, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp, 10, 54);  // where the colour table begins
    Put32(bmp, 14, 40);
    Put32(bmp, 18, 16);
    Put32(bmp, 22, 2);
    bmp[26] = 1;                                                      // planes
    bmp[28] = 1;                                                      // bits per pixel
    bmp += {'\x1e', '\x14', '\x0a', '\0'};                            // colour 0, stored B G R
    bmp += {'\x32', '\x64', '\xc8', '\0'};                            // colour 1
    bmp += {'\xf0', '\x0f', '\0', '\0', '\x0f', '\xf0', '\0', '\0'};  // two rows of 16 pixels
    bmp += std::string(8, '\xff');
    Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));

    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(bmp));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage qt = BlankCanvasFor(reader);
    ASSERT_TRUE(reader.read(&qt));
    const QImage loaded = LoadPicturePath(dir.Write("offset.bmp", bmp));
    ASSERT_EQ(loaded.size(), QSize(16, 2));
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32),
              qt.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(loaded.pixelColor(0, 0), QColor(0x0a, 0x14, 0x1e)) << "the top row, stored last";
    EXPECT_EQ(loaded.pixelColor(4, 0), QColor(0xc8, 0x64, 0x32));
}

TEST(PictureFile, HeadersWhoseSizesOverflowAreNotValid) {
    TempDir dir;
    // Width 0x7FFFFFFF at 32 bits by 0x80000000 rows: the pixel bytes overflow 64 bits.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {0x7FFFFFFFu, 0x80000000u}, {0x7FFFFFFFu, 0x7FFFFFFFu}, {1u, 0x80000000u}};
    for (const auto& [width, height] : sizes) {
        std::string bmp = Bmp(8, 8);
        Put32(bmp, 18, width);
        Put32(bmp, 22, height);
        bmp[28] = 32;
        const std::string path = dir.Write("overflow.bmp", bmp);
        EXPECT_EQ(test::FailureOf([&] { LoadPicturePath(path); }), "Bitmap image is not valid")
            << width << " x " << height;
    }
}

TEST(PictureFile, ReadsOnlyWhatTheHeaderSaysThePictureNeeds) {
    TempDir dir;
    const std::string bmp = Bmp(16, 12);
    const std::string path = dir.Write("padded.bmp", bmp);
    std::filesystem::resize_file(path, 500u << 20);  // 500 MB, sparse
    EXPECT_EQ(ReadPictureBytes(path).size(), bmp.size());
    EXPECT_EQ(LoadPicturePath(path).size(), QSize(16, 12));
}

// Whatever the first bytes say, a huge file costs no more than its header: a file without a
// header, or with one for a picture above the size limit, is refused after reading the header.
TEST(PictureFile, AHugeFileIsReadNoFurtherThanItsHeader) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string head;
        std::uint64_t fileSize;
        const char* message;
    };
    const auto header = [](std::uint32_t width, std::uint32_t height, int bits) {
        std::string bmp = Bmp(8, 8).substr(0, 54);
        Put32(bmp, 18, width);
        Put32(bmp, 22, height);
        bmp[28] = static_cast<char>(bits);
        return bmp;
    };
    std::string oldHeader = header(1, 1, 24);
    Put32(oldHeader, 14, 12);
    Put32(oldHeader, 18, 0x7f7f7f7f);  // 32639 x 32639 pixels
    Put32(oldHeader, 22, 0x00180001);  // one plane, 24 bits
    const Case cases[] = {
        {"no header", std::string(64, '\0'), 2ull << 30, "Bitmap image is not valid"},
        {"26000 x 27000 at 24 bits", header(26000, 27000, 24), 2ull << 30,
         "Bitmap image is not valid"},
        {"60000 x 60000 at 24 bits", header(60000, 60000, 24), 2ull << 30,
         "Bitmap image is not valid"},
        {"60000 x 60000 at 8 bits", header(60000, 60000, 8), 2ull << 30,
         "Bitmap image is not valid"},
        {"8193 x 8193 top-down", header(8193, static_cast<std::uint32_t>(-8193), 32), 300ull << 20,
         "Bitmap image is not valid"},
        {"an old header of 32639 x 32639", oldHeader, 2ull << 30, "Bitmap image is not valid"},
        {"no header, 64 GB", std::string(64, 'x'), 64ull << 30, "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write("huge.bmp", c.head);
        std::filesystem::resize_file(path, c.fileSize);  // sparse
        EXPECT_LE(ReadPictureBytes(path).size(), 54u) << c.what;
        EXPECT_EQ(test::FailureOf([&] { LoadPicturePath(path); }), c.message) << c.what;
        EXPECT_EQ(PictureHeaderProblem(path), c.message) << c.what;
    }
    // The largest picture still loads: 8192 x 8192 at 32 bits, 256 MiB of pixels.
    const std::string path = dir.Write("largest.bmp", header(8192, 8192, 32));
    std::filesystem::resize_file(path, 54 + (256ull << 20));
    EXPECT_EQ(PictureHeaderProblem(path), "");
}

// A picture whose pixels the header puts inside the colour table is read as far as its
// pixels reach from the table's end, no further.
TEST(PictureFile, APictureWithItsPixelsInsideTheHeadersIsReadToItsEnd) {
    TempDir dir;
    std::string bmp = Bmp(16, 12);
    Put32(bmp, 10, 20);  // inside the headers
    const std::string path = dir.Write("inside.bmp", bmp);
    std::filesystem::resize_file(path, 500u << 20);
    EXPECT_LE(ReadPictureBytes(path).size(), bmp.size() + 16);
}

// An uncompressed picture by hand: rows padded to four bytes, stored bottom-up unless
// topDown, the pixels `gap` bytes after the headers, random colours.
std::string Uncompressed(int width, int height, int bits, bool topDown, int gap,
                         std::mt19937& random) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    std::string bmp(14 + 40 + static_cast<std::size_t>(gap), '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp, 10, static_cast<std::uint32_t>(bmp.size()));
    Put32(bmp, 14, 40);
    Put32(bmp, 18, static_cast<std::uint32_t>(width));
    Put32(bmp, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    bmp[26] = 1;
    bmp[28] = static_cast<char>(bits);
    for (int i = 0; i < rowBytes * height; ++i)
        bmp += static_cast<char>(std::uniform_int_distribution<>(0, 255)(random));
    Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    return bmp;
}

// The fast path gives the pixels Qt's own reader gives for the same bytes.
TEST(PictureFile, UncompressedPicturesGiveThePixelsOfQtsReader) {
    TempDir dir;
    std::mt19937 random(5);
    // `claimed`: the pixel offset the header gives when it is not where the pixels are;
    // Qt's reader reads from the headers' end when the offset lies inside them.
    struct Row {
        int width, height, bits;
        bool topDown;
        int gap;
        int claimed = -1;
    };
    const Row table[] = {
        {16, 12, 24, false, 0},  {16, 12, 24, true, 0},     {17, 5, 24, false, 0},
        {3, 7, 24, true, 2},     {1, 1, 24, false, 0},      {13, 9, 32, false, 0},
        {13, 9, 32, true, 0},    {640, 480, 24, false, 0},  {5, 4, 24, false, 37},
        {5, 4, 32, true, 6},     {16, 12, 24, false, 0, 0}, {7, 3, 32, true, 8, 20},
        {7, 3, 24, false, 0, 53}};
    for (const Row& row : table) {
        std::string bmp =
            Uncompressed(row.width, row.height, row.bits, row.topDown, row.gap, random);
        if (row.claimed >= 0)
            Put32(bmp, 10, static_cast<std::uint32_t>(row.claimed));
        const std::string what = std::to_string(row.width) + "x" + std::to_string(row.height) +
                                 "x" + std::to_string(row.bits) + (row.topDown ? " top-down" : "") +
                                 " gap " + std::to_string(row.gap) + " offset " +
                                 std::to_string(row.claimed);
        QImage qt;
        QBuffer buffer;
        buffer.setData(QByteArray::fromStdString(bmp));
        buffer.open(QIODevice::ReadOnly);
        ASSERT_TRUE(QImageReader(&buffer, "bmp").read(&qt)) << what;
        const QImage fast = LoadPicturePath(dir.Write("p.bmp", bmp));
        ASSERT_EQ(fast.size(), qt.size()) << what;
        const QImage a = fast.convertToFormat(QImage::Format_RGB32);
        const QImage b = qt.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << what;
    }
}

// The control shows every picture upright and stretched over its whole size, whichever
// way its rows are stored and whichever path loaded it.
TEST(PictureControl, ShowsThePictureUprightAndStretched) {
    TempDir dir;
    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_Indexed8}) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                picture.setPixelColor(x, y, QColor(255, 0, 0));  // top-left quarter red
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(format).save(&buffer, "BMP");
        const std::string path = dir.Write("p.bmp", bytes.toStdString());
        PictureControl image1;
        image1.resize(297, 201);
        image1.SetPicture(LoadFieldPicture(path));
        QImage shown(297, 201, QImage::Format_RGB32);
        shown.fill(Qt::white);
        image1.render(&shown);
        const std::string what = "format " + std::to_string(format);
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0)) << what;
        EXPECT_EQ(shown.pixelColor(140, 60), QColor(255, 0, 0)) << what;
        EXPECT_EQ(shown.pixelColor(160, 80), QColor(0, 0, 255)) << what;
        EXPECT_EQ(shown.pixelColor(296, 200), QColor(0, 0, 255)) << what;
        EXPECT_EQ(image1.Picture().pixelColor(0, 0), QColor(255, 0, 0)) << what << ": upright";
    }
}

// A right click on the picture offers to save or copy the picture file's own pixels.
TEST(PictureControl, ItsMenuCopiesThePicturesOwnPixels) {
    TempDir dir;
    PictureControl image1;
    image1.resize(297, 201);
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&image1, &none);
    EXPECT_EQ(image1.findChild<QMenu*>(), nullptr) << "no picture, no menu";
    image1.SetPicture(LoadFieldPicture(dir.Write("p.bmp", Bmp(40, 30))));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&image1, &click);
    auto* menu = image1.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().last()->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(40, 30));
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(10, 200, 30));
    menu->close();
}

TEST(PictureFile, AFileInUseAFifoAndAFileSystemWithoutLocks) {
    TempDir dir;
    const std::string path = dir.Write("0001.bmp", Bmp(8, 8));
    const int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(test::FailureOf([&] { LoadPicturePath(path); }),
              "Cannot open file \"" + path +
                  "\". The process cannot access the file because it is being used by another "
                  "process");
    ::close(writer);

    const LockFunction before = SetLockFunction([](int, int) {
        errno = ENOLCK;
        return -1;
    });
    EXPECT_EQ(LoadPicturePath(path).size(), QSize(8, 8)) << "read without the lock";
    SetLockFunction(before);

    const std::string fifo = (dir.Path() / "0002.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(test::FailureOf([&] { LoadPicturePath(fifo); }),
              "Cannot open file \"" + fifo + "\". Not a regular file");
}

}  // namespace
}  // namespace smartcar

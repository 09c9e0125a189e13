/*
 * Follows --picture from the command line to a PNG on disk. ParseCommandLine turns the arguments
 * into a CommandLine, and WriteFieldPictureFile draws that field and returns the exit code, with
 * an error or a warning as text. The tests share a small run whose three fields are a good record
 * with a picture, an undecodable record with a picture, and a record without one. They compare
 * pixels, look for files that must not appear, and keep what the parser refuses apart from what
 * the writer refuses.
 */
#include "app/drawing/field_picture_file.h"

#include <gtest/gtest.h>
#include <QImage>
#include <filesystem>

#include "app/drawing/command_line.h"
#include "session/picture_calibration.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Field 3 with rows 0 .. 9 (centres -20 .. -11) and a 320 x 240 picture of plain floor;
// field 4 with a picture and a record that does not decode; field 5 a record alone.
std::string SmallRun(test::TempDir& dir) {
    dir.Write("run/data/0003.txt", test::MakeLine(50, 9, -20, 1, 2, 3, 10) + "\r\n");
    dir.Write("run/data/0004.txt", "  50  xx\r\n");
    dir.Write("run/data/0005.txt", test::MakeLine(50, 9, -20, 1, 2, 3, 10) + "\r\n");
    QImage floor(320, 240, QImage::Format_RGB888);
    // One even colour, so a pixel that differs from it in the output was drawn over.
    floor.fill(QColor(40, 70, 40));
    // QImage::save makes no folders, so each test creates run/image before it calls SmallRun.
    for (const char* name : {"0003.bmp", "0004.bmp"})
        floor.save(QString::fromStdString((dir.Path() / "run/image" / name).string()), "BMP");
    return (dir.Path() / "run").string();
}

// The caller's list begins with the field number, since it follows --picture directly and is its
// value; the run folder comes last as the positional argument.
CommandLine Picture(const std::string& run, QStringList more) {
    return ParseCommandLine(
        QStringList{QStringLiteral("smartcar-replay"), QStringLiteral("--picture")} + more +
        QStringList{QString::fromStdString(run)});
}

TEST(FieldPictureFile, DrawsTheRowsOnTheCalibratedLinesAtTheScaleAsked) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "run/image");
    const std::string run = SmallRun(dir);
    const QString with = QString::fromStdString((dir.Path() / "rows.png").string());
    const QString without = QString::fromStdString((dir.Path() / "plain.png").string());
    QString error, warning;
    CommandLine line = Picture(run, {QStringLiteral("3"), QStringLiteral("--scale"),
                                     QStringLiteral("3"), QStringLiteral("--output"), with});
    ASSERT_EQ(line.action, CommandLine::Action::WritePicture) << line.error.toStdString();
    ASSERT_EQ(WriteFieldPictureFile(line, &error, &warning), 0) << error.toStdString();
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    // The same field and scale again without rows, into a second file, so the two pictures differ
    // only by what the rows add.
    line =
        Picture(run, {QStringLiteral("3"), QStringLiteral("--no-rows"), QStringLiteral("--scale"),
                      QStringLiteral("3"), QStringLiteral("--output"), without});
    ASSERT_EQ(WriteFieldPictureFile(line, &error, &warning), 0) << error.toStdString();
    const QImage rows(with), plain(without);
    // 320 x 240 at scale 3 is 960 x 720. A file that is missing or unreadable would load as a null
    // image of size 0 x 0, so this also proves that both were written.
    ASSERT_EQ(rows.size(), QSize(960, 720));
    ASSERT_EQ(plain.size(), QSize(960, 720));
    // Row 4's centre, -16, on its line by the default calibration; nothing of it without.
    const PictureCalibration c = DefaultCalibration();
    // Centres start at -20 in row 0 and rise by one a row, which gives -20 + 4 = -16. The
    // calibration answers in pixels of the unscaled picture, so both coordinates are multiplied by
    // 3 before they are cut to whole pixels.
    const QPoint centre(static_cast<int>(c.Column(-16) * 3), static_cast<int>(c.Line(4) * 3));
    EXPECT_NE(rows.pixelColor(centre), QColor(40, 70, 40));
    EXPECT_EQ(plain.pixelColor(centre), QColor(40, 70, 40));
    // A point near the corner, away from the rows, keeps the floor's colour: the change at the
    // centre is a mark and not a recoloured picture.
    EXPECT_EQ(rows.pixelColor(10, 10), QColor(40, 70, 40));
}

TEST(FieldPictureFile, SaysWhatFailsAndLeavesNothingHalfWritten) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "run/image");
    const std::string run = SmallRun(dir);
    const QString out = QString::fromStdString((dir.Path() / "out.png").string());
    QString error, warning;
    // A record that does not decode: the picture alone, and why.
    ASSERT_EQ(
        WriteFieldPictureFile(Picture(run, {QStringLiteral("4"), QStringLiteral("--output"), out}),
                              &error, &warning),
        0);
    // An undecodable record costs only the rows: the exit code stays 0 and the reason comes as a
    // warning, not as an error.
    EXPECT_TRUE(warning.contains(QStringLiteral("rows are not drawn"))) << warning.toStdString();
    // Taken away so that the check for a missing file below speaks about field 5 alone and does
    // not find this output.
    std::filesystem::remove(out.toStdString());
    // No picture: exit 2 with the reason, no file.
    EXPECT_EQ(
        WriteFieldPictureFile(Picture(run, {QStringLiteral("5"), QStringLiteral("--output"), out}),
                              &error, &warning),
        2);
    EXPECT_TRUE(error.contains(QStringLiteral("field 5 has no picture"))) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
    // The folders above the file do not exist, and the writer is expected to report that instead
    // of making them.
    const QString nowhere = QString::fromStdString((dir.Path() / "no/such/folder/x.png").string());
    EXPECT_EQ(WriteFieldPictureFile(
                  Picture(run, {QStringLiteral("3"), QStringLiteral("--output"), nowhere}), &error,
                  &warning),
              2);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write"))) << error.toStdString();
}

// A picture drawn for a file changes no file of the run: an output inside its data/ or
// image/ (or not a regular file) is refused and nothing is written there.
TEST(FieldPictureFile, NeverWritesIntoTheRun) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "run/image");
    const std::string run = SmallRun(dir);
    // A folder whose name ends in .png gets past the parser's check of the ending, so it is the
    // writer that has to refuse it.
    std::filesystem::create_directories(dir.Path() / "folder.png");
    const struct {
        std::filesystem::path output;
        const char* said;
    } cases[] = {
        {dir.Path() / "run/data/x.png", "inside the run's data/"},
        {dir.Path() / "run/image/x.png", "inside the run's image/"},
        {dir.Path() / "folder.png", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        // True for folder.png and false for the other two, so one comparison afterwards covers
        // both: the folder is still there, and no new file has appeared.
        const bool existed = std::filesystem::exists(c.output);
        QString error, warning;
        const CommandLine line = Picture(run, {QStringLiteral("3"), QStringLiteral("--output"),
                                               QString::fromStdString(c.output.string())});
        // The parser accepts all three outputs; the refusal with exit code 2 comes from
        // WriteFieldPictureFile.
        ASSERT_EQ(line.action, CommandLine::Action::WritePicture) << line.error.toStdString();
        EXPECT_EQ(WriteFieldPictureFile(line, &error, &warning), 2);
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << error.toStdString();
        EXPECT_EQ(std::filesystem::exists(c.output), existed);
    }
    // Field 3's own picture still loads at its original size after the three refused attempts.
    EXPECT_EQ(QImage(QString::fromStdString((dir.Path() / "run/image/0003.bmp").string())).size(),
              QSize(320, 240));
}

TEST(FieldPictureFile, RefusesWhatTheCommandLineCannotMean) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "run/image");
    const std::string run = SmallRun(dir);
    const QString png = QString::fromStdString((dir.Path() / "x.png").string());
    // Each row has a fragment that its error must contain, which ties the refusal to the intended
    // reason. The rows are otherwise in order: the last one, for example, does name an output, so
    // that only --plot together with --picture is left to object to.
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--picture"), QStringLiteral("x3"), QStringLiteral("--output"), png},
         "not a field number"},
        {{QStringLiteral("--picture"), QStringLiteral("3"), QStringLiteral("--scale"),
          QStringLiteral("0"), QStringLiteral("--output"), png},
         "--scale takes"},
        {{QStringLiteral("--picture"), QStringLiteral("3"), QStringLiteral("--scale"),
          QStringLiteral("17"), QStringLiteral("--output"), png},
         "--scale takes"},
        {{QStringLiteral("--picture"), QStringLiteral("3"), QStringLiteral("--output"),
          QStringLiteral("x.svg")},
         ".png"},
        {{QStringLiteral("--picture"), QStringLiteral("3")}, "needs --output"},
        {{QStringLiteral("--no-rows")}, "--no-rows goes with --picture"},
        {{QStringLiteral("--output"), png}, "--output goes with --plot or --picture"},
        {{QStringLiteral("--picture"), QStringLiteral("3"), QStringLiteral("--plot"),
          QStringLiteral("speed"), QStringLiteral("--output"), png},
         "one at a time"},
    };
    for (const auto& test : cases) {
        // Built here and not by Picture, which always puts --picture first, while two of the rows
        // are about its absence. The run folder is a real one, so the refusal is due to the
        // options.
        const CommandLine line =
            ParseCommandLine(QStringList{QStringLiteral("smartcar-replay")} + test.arguments +
                             QStringList{QString::fromStdString(run)});
        EXPECT_EQ(line.exitCode, 2) << test.said;
        EXPECT_TRUE(line.error.contains(QLatin1String(test.said))) << line.error.toStdString();
    }
}

}  // namespace
}  // namespace smartcar

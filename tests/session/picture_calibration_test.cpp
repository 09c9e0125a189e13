// The calibration's rule, its file beside the run and what happens to a file that cannot
// be trusted.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <filesystem>
#include <fstream>

#include "session/view_file.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Rows count up from the bottom of the picture while lines count down from its top, so row 0 has
// the larger line. Without a table the rows are spaced evenly between the two end lines: row 7
// lies at 200 - 196 * 7 / 49 = 172.
TEST(PictureCalibration, PutsRowsEvenlyOrByItsTableAndCentresByTheirScale) {
    PictureCalibration c;
    c.row0Line = 200;
    c.row49Line = 4;
    c.centreColumn = 160;
    c.unitsPerPixel = 2.5;
    EXPECT_DOUBLE_EQ(c.Line(0), 200);
    EXPECT_DOUBLE_EQ(c.Line(49), 4);
    EXPECT_DOUBLE_EQ(c.Line(7), 200 - 196.0 * 7 / 49);
    EXPECT_DOUBLE_EQ(c.Column(0), 160);
    // A centre is divided by the scale and added to the centre column: 160 + -100 / 2.5 = 120.
    EXPECT_DOUBLE_EQ(c.Column(-100), 120);
    // One entry for each row. Once the table is filled it decides alone: row 7 gives 1000 + 49,
    // though the end lines still say 200 and 4.
    for (int i = 0; i < PictureCalibration::kRows; ++i)
        c.lines.push_back(1000 + i * i);
    EXPECT_DOUBLE_EQ(c.Line(7), 1049);
    // The sample's geometry: row i's band is the i-th fiftieth from the bottom.
    const PictureCalibration sample = SampleCalibration(320, 240);
    // A band is 240 / 50 = 4.8 lines high and its row lies in the middle, so the end rows are 2.4
    // lines from the picture's edges.
    EXPECT_DOUBLE_EQ(sample.Line(0), 240 - 2.4);
    EXPECT_DOUBLE_EQ(sample.Line(49), 2.4);
    // This comes to 160 + 352 = 512, past the 320 columns: a column is not clamped to the picture.
    EXPECT_DOUBLE_EQ(sample.Column(900), 160 + 900 * 320 * 2.2 / 1800);
    EXPECT_EQ(DefaultCalibration(), sample);
}

TEST(PictureCalibration, SaysWhichRowsLieOffThePicture) {
    PictureCalibration c = SampleCalibration(320, 240);
    EXPECT_EQ(RowsOffPicture(c, QSize(320, 240)), QString());
    c.row49Line = -40;
    EXPECT_NE(RowsOffPicture(c, QSize(320, 240)), QString());
    EXPECT_TRUE(RowsOffPicture(c, QSize(320, 240)).contains(QStringLiteral("49")));
    // Both ends lie below the picture's 240 lines, so every row between them does too.
    c.row0Line = 900;
    c.row49Line = 1000;
    EXPECT_TRUE(RowsOffPicture(c, QSize(320, 240)).contains(QString::fromUtf8("所有行")));
}

TEST(PictureCalibration, RoundTripsThroughItsFile) {
    PictureCalibration c = SampleCalibration(640, 480);
    PictureCalibration read;
    ASSERT_EQ(ParseCalibrationFile(CalibrationFileBytes(c), read), QString());
    EXPECT_EQ(read, c);
    // The second round adds a table running from 470 down to 4.5. These values and the scale 0.125
    // are exact in binary, and the parse has to replace what the first round left in the same
    // object.
    for (int i = 0; i < PictureCalibration::kRows; ++i)
        c.lines.push_back(470 - 9.5 * i);
    c.unitsPerPixel = 0.125;
    ASSERT_EQ(ParseCalibrationFile(CalibrationFileBytes(c), read), QString());
    EXPECT_EQ(read, c);
}

TEST(PictureCalibration, RefusesFilesThatCannotBeTrusted) {
    const char* cases[] = {
        "",
        "{",
        "[1, 2]",
        R"({"format": "smartcar-replay bookmarks", "version": 1})",
        R"({"format": "smartcar-replay view", "version": 2, "calibration": {}})",
        R"({"format": "smartcar-replay view", "version": 0})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1,
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": 0}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1,
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": -2}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1e300,
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": 1}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": "1",
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": 1}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1,
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": 1, "lines": [1, 2, 3]}})",
        R"({"format": "smartcar-replay view", "version": 1, "calibration": {"row0Line": 1,
            "row49Line": 2, "centreColumn": 3, "unitsPerPixel": 1, "lines": {"a": 1}}})",
    };
    for (const char* bytes : cases) {
        // Several cases carry a good row0Line ahead of the bad member, so starting from the
        // default shows that a refused file changes nothing, not even the members read before the
        // fault.
        PictureCalibration c = DefaultCalibration();
        EXPECT_NE(ParseCalibrationFile(QByteArray(bytes), c), QString()) << bytes;
        EXPECT_EQ(c, DefaultCalibration()) << bytes;
    }
}

TEST(ViewFile, KeepsTheCalibrationBesideTheRunAndSetsADamagedOneAside) {
    // The calibration last used is kept in the settings, outside the run's folder. One left there
    // would stand in for the default expected below.
    QSettings().clear();
    test::TempDir dir;
    const auto run = dir.Path() / "run";
    std::filesystem::create_directories(run / "data");
    ViewFile view;
    EXPECT_EQ(view.Open(Q(run)), QString());
    EXPECT_EQ(view.Calibration(), DefaultCalibration());
    PictureCalibration c = SampleCalibration(640, 480);
    view.SetCalibration(c);
    EXPECT_EQ(view.Where(), Q(run / "smartcar-view.json"));

    // Read back by another window; and the last used is the default of a run without one.
    ViewFile again;
    EXPECT_EQ(again.Open(Q(run)), QString());
    EXPECT_EQ(again.Calibration(), c);
    const auto other = dir.Path() / "other";
    std::filesystem::create_directories(other / "data");
    EXPECT_EQ(again.Open(Q(other)), QString());
    EXPECT_EQ(again.Calibration(), c);

    // The command line's reading: the run's own, and a damaged file said and left in place.
    QString problem;
    // The run's file and the last used must differ here, or the reads below could not tell which
    // of them was returned. The default equals the 320 by 240 sample, so the last used has to be
    // the other one.
    view.SetCalibration(SampleCalibration(320, 240));
    again.SetCalibration(c);  // on the other run: the last used is c again
    EXPECT_EQ(ViewFile::ReadOnly(Q(run), &problem), SampleCalibration(320, 240));
    EXPECT_EQ(problem, QString());
    // The temporary stream closes at the end of this statement, so the cut-off text is in the file
    // before it is read.
    std::ofstream(run / "smartcar-view.json") << "{\"format\": \"smartcar-replay view\", \"ver";
    EXPECT_EQ(ViewFile::ReadOnly(Q(run), &problem), c) << "the last used";
    EXPECT_TRUE(problem.contains(QStringLiteral("smartcar-view.json"))) << problem.toStdString();
    EXPECT_TRUE(std::filesystem::exists(run / "smartcar-view.json")) << "left where it is";

    // Damaged: set aside with the reason, never overwritten; the last used stands in.
    ViewFile damaged;
    const QString said = damaged.Open(Q(run));
    EXPECT_TRUE(said.contains(QStringLiteral("smartcar-view.json"))) << said.toStdString();
    EXPECT_EQ(damaged.Calibration(), c);
    EXPECT_FALSE(std::filesystem::exists(run / "smartcar-view.json"));
    // The part of the name before .bad is left open, so the test does not depend on how it is
    // chosen.
    const QStringList aside =
        QDir(Q(run)).entryList({QStringLiteral("smartcar-view.json.*.bad")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(Q(run)).filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"format\": \"smartcar-replay view\", \"ver"));
    QSettings().clear();
}

}  // namespace
}  // namespace smartcar

// The rows drawn over a picture where the calibration puts them, and the sample's rows on
// its own track.
#include <gtest/gtest.h>
#include <QImage>
#include <cmath>
#include <string>

#include "camera/picture_rows.h"
#include "images/picture_file.h"
#include "records/record_file.h"
#include "session/picture_calibration.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Fill of the test pictures. A pixel counts as drawn on when it differs from this colour.
const QColor kFloor(40, 70, 40);

// Each pair is a centre and a width, and its place in the list becomes the row number. The last
// row index is the count less one, so an empty list gives -1. The list must fit the record's row
// arrays.
FieldRecord RecordOf(std::vector<std::pair<int, int>> centreWidth) {
    FieldRecord r;
    r.LastRowIndex = static_cast<std::int32_t>(centreWidth.size()) - 1;
    for (std::size_t i = 0; i < centreWidth.size(); ++i) {
        r.RowCentres[i] = centreWidth[i].first;
        r.RowWidths[i] = centreWidth[i].second;
    }
    return r;
}

bool IsFloor(const QImage& image, int x, int y) {
    return image.pixelColor(x, y) == kFloor;
}

TEST(PictureRows, FollowTheTrackPicturesRuleForBands) {
    // A band reaches width + 5 units to each side of the centre: 100 with width 2 gives 100 - 7 =
    // 93 and 107, and width 0 still gives 5 a side. The large last row checks that the sums are
    // neither clipped nor wrapped: 99999 - 100004 = -5.
    const auto rows = RowsOfRecord(RecordOf({{100, 2}, {-30, 0}, {7, -1}, {99999, 99999}}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].band, std::make_optional(std::pair{93.0, 107.0}));
    EXPECT_EQ(rows[1].band, std::make_optional(std::pair{-35.0, -25.0}));
    EXPECT_EQ(rows[2].band, std::nullopt);  // a negative width: the centre alone
    EXPECT_EQ(rows[2].centre, 7);
    EXPECT_EQ(rows[3].band, std::make_optional(std::pair{-5.0, 200003.0}));
}

TEST(PictureRows, AreDrawnOnTheCalibratedLinesAndNowhereElse) {
    struct Case {
        const char* what;
        PictureCalibration calibration;
        std::vector<std::pair<int, int>> rows;
        int scale;
    };
    PictureCalibration tilted;
    // Rows 0 and 49 are 98 lines apart, so a row takes two lines. At four units a pixel, centre 40
    // lies ten columns right of 80.5, at 90.5, and drawn 3x that is pixel 271.
    tilted.row0Line = 110.5;
    tilted.row49Line = 12.5;
    tilted.centreColumn = 80.5;
    tilted.unitsPerPixel = 4;
    PictureCalibration offPicture = tilted;
    offPicture.row49Line = -300;
    const Case cases[] = {
        {"the sample's geometry", SampleCalibration(160, 120), {{0, 10}, {-200, 20}, {300, -1}}, 1},
        {"a scale of four units a pixel, drawn 3x", tilted, {{0, 0}, {40, 8}, {-40, 30}}, 3},
        {"rows above the picture and centres off it",
         offPicture,
         {{0, 5}, {1000, 5}, {-100000, 10}, {0, 5}, {0, 5}},
         2},
    };
    for (const Case& test : cases) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(kFloor);
        const auto rows = RowsOfRecord(RecordOf(test.rows));
        const QImage drawn = PictureWithRows(picture, test.scale, &rows, test.calibration);
        ASSERT_EQ(drawn.size(), picture.size() * test.scale) << test.what;
        // Marks the drawn lines that a row may colour. The last loop demands bare floor on the
        // others.
        std::vector<bool> expectedRow(static_cast<std::size_t>(drawn.height()), false);
        for (const PictureRow& row : rows) {
            const double y = test.calibration.Line(row.row) * test.scale;
            // Floor rather than a plain cast, which rounds towards zero: a centre at -0.5 would
            // become column 0 and be checked as if it were on the picture.
            const int centreX =
                static_cast<int>(std::floor(test.calibration.Column(row.centre) * test.scale));
            const int py = static_cast<int>(std::floor(y));
            // The dot is taller than the line, so three lines each way are allowed for it. They
            // are marked before the skip below, because a row just outside the picture may still
            // reach its edge lines.
            for (int dy = -3; dy <= 3; ++dy) {
                if (py + dy >= 0 && py + dy < drawn.height())
                    expectedRow[static_cast<std::size_t>(py + dy)] = true;
            }
            if (py < 0 || py >= drawn.height())
                continue;
            // On the picture: the dot at the centre, and the band along the line.
            if (centreX >= 0 && centreX < drawn.width()) {
                EXPECT_FALSE(IsFloor(drawn, centreX, py)) << test.what << " row " << row.row;
            }
            if (row.band) {
                const double a = test.calibration.Column(row.band->first) * test.scale;
                const double b = test.calibration.Column(row.band->second) * test.scale;
                // The pixels at both ends are left out, since the band's ends seldom fall on whole
                // pixels. For centre 40 and width 8 at 3x the band runs from 261.75 to 281.25, and
                // 262 to 279 are checked.
                for (int x = static_cast<int>(a) + 1; x < static_cast<int>(b) - 1; ++x) {
                    if (x >= 0 && x < drawn.width()) {
                        ASSERT_FALSE(IsFloor(drawn, x, py)) << test.what << " row " << row.row;
                    }
                }
                // Just right of the band the floor must show again. With a narrow band the dot can
                // reach further than the band, so the pixel is read only when it is clear of the
                // dot as well.
                const int past = static_cast<int>(b) + 4;
                if (past >= 0 && past < drawn.width() && past > centreX + 4) {
                    EXPECT_TRUE(IsFloor(drawn, past, py))
                        << test.what << " row " << row.row << " at " << past << "," << py;
                }
            }
        }
        // Lines with no row on them are the picture alone.
        for (int y = 0; y < drawn.height(); ++y) {
            if (expectedRow[static_cast<std::size_t>(y)])
                continue;
            for (int x = 0; x < drawn.width(); ++x)
                ASSERT_TRUE(IsFloor(drawn, x, y)) << test.what << " at " << x << "," << y;
        }
    }
}

TEST(PictureRows, OfTheSampleLieOnItsTrackInEveryField) {
    test::TempDir dir;
    const std::string root = dir.Path().string() + "/root";
    // The program writes 200 records and pictures under the root. If it fails there is nothing to
    // compare, so the test stops here.
    ASSERT_EQ(test::RunCommand(std::string(SMARTCAR_SAMPLE_PATH) + " --fields 200 " + root +
                               " >/dev/null")
                  .exitCode,
              0);
    // The calibration used when nothing has been adjusted has to fit the sample's 320 by 240
    // pictures as it stands.
    const PictureCalibration calibration = DefaultCalibration();
    int rowsChecked = 0;
    for (int field = 1; field <= 200; ++field) {
        const std::string name = FormatFieldNumber(field);
        const FieldRows rows = ReadFieldRows(root + "/d/data/" + name + ".txt");
        ASSERT_EQ(rows.problem, QString()) << field;
        const QImage picture = LoadPicturePath(root + "/d/image/" + name + ".bmp");
        ASSERT_EQ(picture.size(), QSize(320, 240));
        for (const PictureRow& row : rows.rows) {
            // The sample's centre line is red, two pixels wide: on the row's line, within
            // a pixel of the centre's column.
            const int y = static_cast<int>(std::floor(calibration.Line(row.row)));
            const int x = static_cast<int>(std::floor(calibration.Column(row.centre)));
            bool red = false;
            // A column outside the picture yields an invalid colour, which is not red, so such a
            // row fails instead of being passed over.
            for (int dx = -1; dx <= 1; ++dx)
                red = red || picture.pixelColor(x + dx, y) == QColor(200, 0, 0);
            EXPECT_TRUE(red) << "field " << field << " row " << row.row;
            ++rowsChecked;
        }
    }
    // Records without rows would pass the loop unchecked, so an average of more than 30 rows a
    // field is required.
    EXPECT_GT(rowsChecked, 200 * 30);
}

}  // namespace
}  // namespace smartcar

// The picture panel as a user meets it: the field in its title, rows or why not, the
// pointer's pixel, the binary view at Otsu's level, zoom about the pointer, and the
// calibration dialog's refusals.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "camera/calibration_dialog.h"
#include "camera/grey_histogram_view.h"
#include "camera/picture_panel.h"
#include "records/drive_path.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// A picture of the sample's kind: dark floor, a light track in the middle columns.
QImage TrackPicture() {
    // Only two grey levels occur: the floor's qGray(40, 70, 40) = 55 and, in columns 140 to 179,
    // the track's 250. The tests below count on both.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(qRgb(40, 70, 40));
    for (int y = 0; y < 240; ++y)
        for (int x = 140; x < 180; ++x)
            image.setPixel(x, y, qRgb(250, 250, 250));
    return image;
}

// Each test gets a run folder of its own, with field 5 decodable, field 6 malformed and no record
// for 7, opened in a panel that is really shown, so that mouse moves and grabs work on a laid-out
// view.
class PicturePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ofstream makes no folders, so data has to exist first. The streams are temporaries and
        // close at the end of their statements, which puts both records on disk before OpenRun.
        std::filesystem::create_directories(dir_.Path() / "data");
        std::ofstream(dir_.Path() / "data" / "0005.txt")
            << test::MakeLine(50, 9, -20, 1, 2, 3, 10) << "\r\n";
        std::ofstream(dir_.Path() / "data" / "0006.txt") << "  50  xx\r\n";
        // Drive d: is pointed at the temporary folder before the run is opened; TearDown sets it
        // again because the mapping is kept outside the fixture and would reach the next test.
        SetDriveFolder('d', dir_.Path().string());
        panel_.resize(800, 700);
        panel_.show();
        panel_.OpenRun(QString::fromStdString(dir_.Path().string()));
    }
    void TearDown() override { SetDriveFolder('d', ""); }

    // Declared first and so destroyed last: the folder outlives the panel that has it open.
    test::TempDir dir_;
    PicturePanel panel_;
};

TEST_F(PicturePanelTest, NamesTheFieldAndDrawsItsRowsOrSaysWhyNot) {
    // The first number is the field asked for, the second the field the picture belongs to; they
    // differ when a load failed.
    panel_.ShowPicture(5, 5, TrackPicture());
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("第 5 场"))) << panel_.Title().toStdString();
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("0005.bmp")));
    EXPECT_FALSE(panel_.Title().contains(QStringLiteral("行未画出")));

    // A record that does not decode: the picture without rows, the reason in the title.
    panel_.ShowPicture(6, 6, TrackPicture());
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("第 6 场")));
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("行未画出")))
        << panel_.Title().toStdString();

    // The player still shows field 6's picture while 7's would not load: never that
    // picture under 7's number.
    panel_.ShowPicture(7, 6, TrackPicture());
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("第 7 场")));
    EXPECT_TRUE(panel_.Title().contains(QStringLiteral("未能载入")))
        << panel_.Title().toStdString();
    // Sampled half way across, where a centred picture has its light track: the dark grey shows
    // that no picture was drawn.
    const QImage shown = panel_.View()->Grab();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 4), QColor(48, 48, 48));
}

TEST_F(PicturePanelTest, ReadsThePointersPixelAndItsGreyLevel) {
    panel_.ShowPicture(5, 5, TrackPicture());
    PictureView* view = panel_.View();
    // Adding 0.5 aims at a pixel's middle, so rounding to whole device points for the mouse move
    // keeps the pointer inside pixel (150, 100).
    const QPointF at = view->ToDevice().map(QPointF(150.5, 100.5));
    QTest::mouseMove(view, at.toPoint());
    EXPECT_EQ(view->PixelAt(at), QPoint(150, 100));
    const QString status = panel_.Status()->text();
    EXPECT_TRUE(status.contains(QStringLiteral("x 150, y 100"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("灰度 250"))) << status.toStdString();
    EXPECT_TRUE(view->accessibleDescription().contains(QStringLiteral("灰度 250")));
}

TEST_F(PicturePanelTest, ShowsTheBinaryPictureAtOtsusLevelUntilALevelIsChosen) {
    panel_.ShowPicture(5, 5, TrackPicture());
    const int otsu = panel_.Otsu();
    // Any threshold from 55 to 249 splits the two levels alike, so the test accepts the range
    // rather than one value.
    EXPECT_GE(otsu, qGray(qRgb(40, 70, 40)));
    EXPECT_LT(otsu, 250);
    EXPECT_EQ(panel_.LevelBox()->value(), otsu);
    // Rows drawn over the picture could colour the sampled points; without them these are pure
    // black or white.
    panel_.RowsBox()->setChecked(false);
    panel_.BinaryBox()->setChecked(true);
    const QImage binary = panel_.View()->Grab();
    const QPoint track = panel_.View()->ToDevice().map(QPointF(160.5, 50.5)).toPoint();
    const QPoint floor = panel_.View()->ToDevice().map(QPointF(20.5, 50.5)).toPoint();
    EXPECT_EQ(binary.pixelColor(track), QColor(255, 255, 255));
    EXPECT_EQ(binary.pixelColor(floor), QColor(0, 0, 0));
    // A level above the track's grey: all black.
    panel_.LevelBox()->setValue(251);
    EXPECT_EQ(panel_.View()->Grab().pixelColor(track), QColor(0, 0, 0));
}

TEST_F(PicturePanelTest, ZoomsAboutThePointerAndGridsThePixels) {
    panel_.ShowPicture(5, 5, TrackPicture());
    PictureView* view = panel_.View();
    const QPointF at = view->ToDevice().map(QPointF(60.5, 30.5));
    view->SetZoom(12, at);
    EXPECT_EQ(view->PixelAt(at), QPoint(60, 30));
    EXPECT_DOUBLE_EQ(view->Scale(), 12);
    // At 12x the grid's lines run between pixels: a pixel's left edge is not its middle.
    const QImage zoomed = view->Grab();
    // Columns 60 and 61 are both floor and alike, so a difference in colour between the edge at
    // 61.0 and the middle at 61.5, six device pixels on, comes from the grid.
    const QPointF left = view->ToDevice().map(QPointF(61.0, 30.5));
    const QPointF middle = view->ToDevice().map(QPointF(61.5, 30.5));
    EXPECT_NE(zoomed.pixelColor(left.toPoint()), zoomed.pixelColor(middle.toPoint()));
    view->SetZoom(0);
    EXPECT_LT(view->Scale(), 12);
}

TEST_F(PicturePanelTest, DrawsPicturesOfOnePixelAndOfTensOfMillions) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(10, 200, 30));
    panel_.ShowPicture(5, 5, one);
    QImage shown = panel_.View()->Grab();
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(10, 200, 30));
    EXPECT_EQ(panel_.View()->PixelAt(QPointF(shown.rect().center())), QPoint(0, 0));

    // 8,000 x 8,000 grey pixels, kept as they came (not copied into 32 bits), their grey
    // levels taken from a sample that still finds both halves.
    QImage huge(8000, 8000, QImage::Format_Grayscale8);
    huge.fill(20);
    // The format has one byte a pixel, so 4000 bytes into a scan line is column 4000 and the right
    // half becomes 220.
    for (int y = 0; y < 8000; ++y)
        std::fill_n(huge.scanLine(y) + 4000, 4000, uchar{220});
    panel_.ShowPicture(5, 5, huge);
    shown = panel_.View()->Grab();
    const QPointF left = panel_.View()->ToDevice().map(QPointF(1000, 4000));
    const QPointF right = panel_.View()->ToDevice().map(QPointF(7000, 4000));
    EXPECT_EQ(shown.pixelColor(left.toPoint()), QColor(20, 20, 20));
    EXPECT_EQ(shown.pixelColor(right.toPoint()), QColor(220, 220, 220));
    // One level alone is its own threshold, so a sample that caught just the right half would give
    // 220 and fail.
    EXPECT_GE(panel_.Otsu(), 20);
    EXPECT_LT(panel_.Otsu(), 220);
    EXPECT_FALSE(panel_.Histogram()->toolTip().isEmpty());
}

TEST(CalibrationDialog, RefusesAScaleOfZeroOrLessBesideItsBoxAndShowsUsableChangesAtOnce) {
    // The callback writes into this vector, so it is declared before the dialog and outlives it.
    std::vector<PictureCalibration> previewed;
    CalibrationDialog dialog(DefaultCalibration(), QSize(320, 240),
                             [&previewed](const PictureCalibration& c) { previewed.push_back(c); });
    // Any previews made while the dialog was built are dropped, so the counts below are of edits
    // alone.
    previewed.clear();
    dialog.Row0()->setValue(200);
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_DOUBLE_EQ(previewed.back().row0Line, 200);
    for (double scale : {0.0, -3.0}) {
        dialog.UnitsPerPixel()->setValue(scale);
        EXPECT_FALSE(dialog.Said()->text().isEmpty()) << scale;
        EXPECT_EQ(previewed.size(), 1u) << "nothing shown of an unusable calibration";
    }
    dialog.UnitsPerPixel()->setValue(2);
    EXPECT_TRUE(dialog.Said()->text().isEmpty());
    EXPECT_EQ(previewed.back().unitsPerPixel, 2);
    // Row by row: fifty numbers, else said and nothing shown.
    dialog.ByRow()->setChecked(true);
    EXPECT_TRUE(dialog.Said()->text().isEmpty());
    EXPECT_EQ(previewed.back().lines.size(), 50u);
    EXPECT_DOUBLE_EQ(previewed.back().Line(0), 200);
    const std::size_t shown = previewed.size();
    // Three values are too few, and the x below is no number; neither text may reach the callback.
    dialog.Table()->setPlainText(QStringLiteral("1 2 3"));
    EXPECT_FALSE(dialog.Said()->text().isEmpty());
    dialog.Table()->setPlainText(QStringLiteral("1, 2, x"));
    EXPECT_FALSE(dialog.Said()->text().isEmpty());
    EXPECT_EQ(previewed.size(), shown);
    // 230 - 4.5 i has at most four digits, so QString::number writes it exactly: row 10 is 185 and
    // row 49 is 9.5.
    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty << QString::number(230 - 4.5 * i);
    dialog.Table()->setPlainText(fifty.join(u','));
    EXPECT_TRUE(dialog.Said()->text().isEmpty());
    EXPECT_DOUBLE_EQ(previewed.back().Line(10), 185);
    EXPECT_DOUBLE_EQ(dialog.Chosen().Line(49), 230 - 4.5 * 49);
    for (QWidget* box : std::initializer_list<QWidget*>{dialog.Row0(), dialog.Row49(),
                                                        dialog.Centre(), dialog.UnitsPerPixel()})
        EXPECT_FALSE(box->accessibleName().isEmpty());
}

TEST_F(PicturePanelTest, EveryControlHasAName) {
    for (QWidget* w : panel_.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(w) != nullptr;
        if (control) {
            const auto* button = qobject_cast<QAbstractButton*>(w);
            // A button may be named by its own text; a spin box has no such text here, so it needs
            // an accessible name.
            EXPECT_FALSE(w->accessibleName().isEmpty() &&
                         (button == nullptr || button->text().isEmpty()))
                << w->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace smartcar

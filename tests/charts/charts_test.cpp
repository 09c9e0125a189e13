/*
 * Feeds records and speeds to the track picture and the speed chart and checks the points they
 * store, the axis ranges and the pixels drawn. A track redraw replaces the band and the centres of
 * the previous record, while the reference line keeps growing. A playback step of the speed chart
 * first adds the ends of the setpoint line and then plots the record's point, which also moves the
 * bottom axis. Which way that axis moves depends on the radio button checked at that moment, so
 * the tests change the mode between steps.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QWidget>

#include "charts/speed_chart.h"
#include "charts/track_picture.h"
#include "records/error.h"

namespace smartcar {
namespace {

FieldRecord Rows(std::initializer_list<std::pair<int, int>> centreAndWidth) {
    FieldRecord r;
    r.LastRowIndex = static_cast<std::int32_t>(centreAndWidth.size()) - 1;
    std::size_t i = 0;
    for (const auto& [c, w] : centreAndWidth) {
        r.RowCentres[i] = c;
        r.RowWidths[i] = w;
        ++i;
    }
    return r;
}

std::vector<double> Xs(const Series& s) {
    std::vector<double> xs;
    for (const auto& p : s.Points())
        xs.push_back(p.x);
    return xs;
}

// The grey ground is no series colour, so a pixel that still has it was not painted.
QImage Render(ChartWidget* chart) {
    QImage image(chart->size(), QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    chart->Render(painter);
    return image;
}

// The window comes first because the track picture is built on it, and members are destroyed in
// reverse order, so it also outlives the picture.
class TrackPictureTest : public ::testing::Test {
  protected:
    TrackPictureTest() : track(&window) { track.Chart2->setGeometry(8, 8, 1017, 329); }
    QWidget window;
    TrackPicture track;
};

TEST_F(TrackPictureTest, ARowBandIsTwoRunsOfPointsAroundTheCentre) {
    FieldRecord r;
    r.RowCentres[7] = 100;
    r.RowWidths[7] = 2;
    track.PlotRowBand(r, 7);
    // In the order they were added: outward from centre + 5 to centre + 5 + width, then the same
    // to the left. Width 2 therefore gives three points a side.
    EXPECT_EQ(track.Series2->Arrival(),
              (std::vector<ChartPoint>{{105, 7}, {106, 7}, {107, 7}, {95, 7}, {94, 7}, {93, 7}}));
    EXPECT_EQ(track.Series5->Points(), (std::vector<ChartPoint>{{100, 7}}));

    track.RedrawTrackPicture(Rows({{100, 2}}));
    // Redrawing the whole record also puts the centre itself into the band series, which plotting
    // a single row does not. The points are read here in order of x, not of arrival.
    EXPECT_EQ(Xs(*track.Series2), (std::vector<double>{93, 94, 95, 100, 105, 106, 107}));
}

TEST_F(TrackPictureTest, ZeroAndNegativeWidths) {
    track.RedrawTrackPicture(Rows({{40, 0}, {-30, -1}}));
    // Width 0 leaves one point a side, at 35 and 45, around the centre 40. Width -1 leaves both
    // runs empty, so only the centre -30 remains. It comes first because the order is by x, not by
    // row.
    EXPECT_EQ(track.Series2->Points(),
              (std::vector<ChartPoint>{{-30, 1}, {35, 0}, {40, 0}, {45, 0}}));
    EXPECT_EQ(track.Series5->Points(), (std::vector<ChartPoint>{{-30, 1}, {40, 0}}));
}

TEST_F(TrackPictureTest, TheNextRecordReplacesThePictureWhole) {
    track.RedrawTrackPicture(Rows({{100, 5}, {120, 5}, {140, 5}}));
    track.RedrawTrackPicture(Rows({{-200, 1}}));
    // Width 1 gives two points a side and the centre, so five in all means that nothing of the
    // three earlier rows is left.
    EXPECT_EQ(track.Series2->Count(), 5u);
    EXPECT_EQ(track.Series5->Points(), (std::vector<ChartPoint>{{-200, 0}}));
}

TEST_F(TrackPictureTest, TheReferenceLineGainsTwoPointsAStep) {
    track.AddCentreReference();
    track.AddCentreReference();
    EXPECT_EQ(track.Series3->Points(), (std::vector<ChartPoint>{{0, 0}, {0, 50}, {0, 0}, {0, 50}}));
}

TEST_F(TrackPictureTest, DrawsTheBandBlackTheCentreRedAndTheReferenceLine) {
    track.AddCentreReference();
    // The bands run from 355 to 395 and from 405 to 445. Position 430 is thus inside the right
    // run, and at 400 the red marker must lie over the band's own black centre point.
    track.RedrawTrackPicture(Rows({{400, 40}, {400, 40}, {400, 40}}));
    const QImage image = Render(track.Chart2);
    const QRect plot = track.Chart2->PlotArea();
    const auto px = [&](double x) {
        return plot.left() + static_cast<int>((x + 900) / 1800 * plot.width());
    };
    const auto py = [&](double y) {
        return plot.bottom() - static_cast<int>(y / 50 * plot.height());
    };
    EXPECT_EQ(image.pixelColor(px(430), py(1)), QColor(0, 0, 0)) << "band";
    EXPECT_EQ(image.pixelColor(px(400), py(1)), QColor(255, 0, 0)) << "centre marker";
    EXPECT_EQ(image.pixelColor(px(0), py(25)), QColor(0, 128, 64)) << "reference line";
    EXPECT_EQ(image.pixelColor(px(-400), py(25)), QColor(240, 240, 240))
        << "the plot is not filled";
}

// The buttons are declared before the chart because it is given their addresses while it is built.
class SpeedChartTest : public ::testing::Test {
  protected:
    SpeedChartTest() : history(&window), realTime(&window), speed(&window, &history, &realTime) {
        realTime.setChecked(true);
        speed.Chart1->setGeometry(8, 336, 864, 145);
    }
    // One playback step. The setpoint's ends come first, as they are added even for a step that
    // has no record.
    void Play(int field, int speedValue = 50, int setpoint = 50) {
        speed.AddSetpointEnds(setpoint);
        speed.PlotSpeedPoint(field, speedValue, setpoint);
    }
    const Axis& X() { return speed.Chart1->BottomAxis; }
    QWidget window;
    QRadioButton history;
    QRadioButton realTime;
    SpeedChart speed;
};

TEST_F(SpeedChartTest, TheRealTimeWindowFollowsTheFiftyPointRule) {
    EXPECT_EQ(X().Maximum(), 25);
    for (int f = 1; f <= 50; ++f) {
        // The first fifty points leave the window at 0 to 50, and from the 51st on it ends at the
        // field just played and starts 50 before it.
        Play(f);
        EXPECT_EQ(X().Minimum(), 0) << f;
        EXPECT_EQ(X().Maximum(), 50) << f;
    }
    Play(51);
    EXPECT_EQ(X().Minimum(), 1);
    EXPECT_EQ(X().Maximum(), 51);
    // A step back by five re-plays field 47: the window ends there, the points stay.
    Play(47, 60);
    // The count of points decides, not the field number: 47 is now the 52nd point, so the window
    // is 47 - 50 = -3 to 47 and not 0 to 50.
    EXPECT_EQ(X().Minimum(), -3);
    EXPECT_EQ(X().Maximum(), 47);
    const auto& points = speed.Series1->Points();
    // Points with the same x stay in order of arrival, so the search stops at the older one.
    const auto at47 = std::find_if(points.begin(), points.end(), [](auto& p) { return p.x == 47; });
    ASSERT_NE(at47, points.end());
    EXPECT_EQ(at47->y, 50);
    EXPECT_EQ((at47 + 1)->x, 47);
    EXPECT_EQ((at47 + 1)->y, 60) << "the re-played point after the old one";
}

TEST_F(SpeedChartTest, AFirstFieldFarAwayIsReachedWithoutARefusal) {
    for (int f = 1001; f <= 1050; ++f)
        Play(f);
    EXPECT_EQ(X().Maximum(), 50);
    // The window jumps from 0 to 50 straight to 1001 to 1051. Moving the maximum first keeps the
    // ends in order throughout, whereas the minimum first would put 1001 above 50.
    Play(1051);
    EXPECT_EQ(X().Minimum(), 1001);
    EXPECT_EQ(X().Maximum(), 1051);
}

TEST_F(SpeedChartTest, AScrolledAxisRefusesTheNextFieldAndAddsNothing) {
    for (int f = 1; f <= 60; ++f)
        Play(f);
    speed.Chart1->BottomAxis.SetUserRange(200, 260);
    const std::size_t speedPoints = speed.Series1->Count();
    const std::size_t setpointPoints = speed.Series4->Count();
    try {
        // Called directly, because Play would first add the setpoint's ends and upset the counts
        // taken above.
        speed.PlotSpeedPoint(61, 50, 50);
        FAIL() << "accepted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Axis Maximum Value must be >= Minimum");
    }
    // The axis has to be set before any point is added, so that a refused field leaves both series
    // as they were.
    EXPECT_EQ(speed.Series1->Count(), speedPoints);
    EXPECT_EQ(speed.Series4->Count(), setpointPoints);
    EXPECT_FALSE(X().Automatic());
    EXPECT_EQ(X().Minimum(), 200);
}

TEST_F(SpeedChartTest, HistoryModeShowsEverythingFromZeroToSeventyAtLeast) {
    for (int f = 1; f <= 20; ++f)
        Play(f);
    // The buttons share a parent, so checking this one unchecks the other.
    history.setChecked(true);
    EXPECT_FALSE(X().Automatic()) << "nothing changes until the next record";
    Play(21);
    EXPECT_TRUE(X().Automatic());
    speed.Chart1->ApplyAutomaticRanges();
    EXPECT_EQ(X().Minimum(), 0);
    // The setpoint line's ends at 0 and 70 keep the range at least that wide.
    EXPECT_EQ(X().Maximum(), 70);
    for (int f = 22; f <= 100; ++f)
        Play(f);
    speed.Chart1->ApplyAutomaticRanges();
    // Each record's setpoint point lies ten fields ahead of it, so field 100 stretches the axis to
    // 110.
    EXPECT_EQ(X().Maximum(), 110);
}

TEST_F(SpeedChartTest, TheSetpointLineGetsItsEndsEveryStepAndAPointPerRecord) {
    Play(1, 50, 50);
    speed.AddSetpointEnds(60);  // a step whose record was missing
    Play(2, 50, 60);
    // Three steps give three points at each end, but only two records were plotted, at 1 + 10 = 11
    // and 2 + 10 = 12.
    EXPECT_EQ(speed.Series4->Points(),
              (std::vector<ChartPoint>{
                  {0, 50}, {0, 60}, {0, 60}, {11, 50}, {12, 60}, {70, 50}, {70, 60}, {70, 60}}));
}

TEST_F(SpeedChartTest, RestartSwitchesTheAxisToAutomatic) {
    Play(1);
    speed.SwitchToAutomatic();
    EXPECT_TRUE(X().Automatic());
    EXPECT_EQ(X().Maximum(), 50) << "until the next drawing";
}

TEST_F(SpeedChartTest, DrawsTheSpeedPointsAndTheSetpointLine) {
    for (int f = 1; f <= 30; ++f)
        Play(f, 100, 50);
    const QRect plot = speed.Chart1->PlotArea();
    const auto px = [&](double x) {
        return plot.left() + static_cast<int>(std::lround(x / 50 * plot.width()));
    };
    const auto py = [&](double y) {
        return plot.bottom() - static_cast<int>(std::lround(y / 130 * plot.height()));
    };
    // Accepts the colour one pixel above or below as well, since the chart may round a position
    // differently from the helpers here.
    const auto near = [](const QImage& image, int x, int y, const QColor& colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (image.pixelColor(x, y + dy) == colour)
                return true;
        }
        return false;
    };
    QImage image = Render(speed.Chart1);
    EXPECT_TRUE(near(image, px(20), py(100), QColor(255, 0, 0))) << "speed marker";
    // Field 30 was the last one played, but its setpoint point is at 40 and the line goes on to
    // 70, so at 40 there is a line and no speed marker.
    EXPECT_TRUE(near(image, px(40), py(50), QColor(0, 128, 0))) << "setpoint line";
    EXPECT_FALSE(near(image, px(40), py(100), QColor(255, 0, 0))) << "no speed point there";

    speed.SetMarksVisible(true);
    image = Render(speed.Chart1);
    // A mark box sits above the point in light yellow.
    bool yellow = false;
    // Looks through the lines from 14 to 4 pixels above the point, so the test does not depend on
    // the exact height of the box.
    for (int y = py(100) - 14; y < py(100) - 3 && !yellow; ++y) {
        yellow = image.pixelColor(px(20) + 1, y) == QColor(255, 255, 128);
    }
    EXPECT_TRUE(yellow);
}

}  // namespace
}  // namespace smartcar

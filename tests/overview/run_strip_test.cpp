/*
 * Draws a RunStrip over made-up or surveyed runs, drives it with playhead moves and with wheel,
 * key and mouse events, and checks the pixels, the view and the signals that come out. Most cases
 * go one way: fill a RunModel, size the strip, hand it the model, then render it into an image and
 * ask LaneRect where to look. Playheads are moved far out of sight where their lines would cover
 * the pixels under test. For the lanes, the expected colours and rows are worked out here from the
 * model, apart from the strip's own column code, so that the two can disagree.
 */
#include "overview/run_strip.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <tuple>

#include "overview/strip_columns.h"
#include "records/drive_path.h"
#include "runs/record_outcome.h"
#include "runs/run_survey.h"
#include "support/made_up_run.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// QRect's right and bottom are the last column and row inside it, hence the inclusive loops; an
// empty rectangle counts 0. Only an exact match counts, so a blended or scaled edge pixel is left
// out.
int PixelsOf(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return n;
}

// Collects the regions a widget is asked to paint.
class PaintRegions : public QObject {
  public:
    QRegion painted;
    // Never set back to zero, unlike the region: a test keeps the count it saw and compares later.
    int paints = 0;

  protected:
    // Returning false lets the event go on to the widget, so watching a paint does not stop it.
    // Regions are united over paint events, since two playhead moves may be painted in one event
    // or in several.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A playhead's move repaints only the columns it leaves and lands on (none when both are
// one column), and what is on the screen then is what a whole paint draws.
TEST(RunStrip, APlayheadsMoveRepaintsItsColumnsAlone) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= 3000; ++f)
        fields.push_back(f);
    // Speeds run over 40 .. 89 and sums over -150 .. 149, so neighbouring columns differ and a
    // column left stale by a partial repaint would show in the image comparison at the end.
    const auto model = test::MadeUpRun(fields, fields, [](std::int32_t f) {
        return test::SpeedAndSum(40 + f % 50, f % 300 - 150);
    });
    RunStrip strip;
    strip.resize(700, 200);
    strip.SetModel(model);
    strip.SetDataPlayhead(100);
    strip.SetPicturePlayhead(100);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Lets the paints that come with showing the window finish before the filter goes on; they
    // cover far more than two narrow columns and would spoil the first case.
    QTest::qWait(50);
    PaintRegions regions;
    strip.installEventFilter(&regions);
    const QRect plot = strip.LaneRect(RunStrip::Lane::Records);
    const double fieldsPerColumn = 3000.0 / plot.width();
    ASSERT_GT(fieldsPerColumn, 3) << "the case needs several fields a column";
    // Each case moves one playhead alone: first the data one from 100 to 2500, then the picture
    // one from 100 to 1700 while the data one is set to 2500 again. Setting the same field again
    // must add no third rectangle.
    for (const auto& [data, picture] : {std::pair{2500, 100}, std::pair{2500, 1700}}) {
        regions.painted = QRegion();
        strip.SetDataPlayhead(data);
        strip.SetPicturePlayhead(picture);
        QTest::qWait(30);
        EXPECT_EQ(regions.painted.rectCount(), 2) << "where it was and where it is";
        for (const QRect& r : regions.painted)
            EXPECT_LE(r.width(), 5) << data << " " << picture;
    }
    // Within one column: nothing to paint.
    const int paints = regions.paints;
    // The middle of field f + 1 is f + 1.5, so the playhead steps on only while the next middle
    // falls in the column of 1700.5. It ends on the last field of that column.
    std::int32_t f = 1700;
    while (strip.XOfField(f + 1.5) == strip.XOfField(1700.5))
        strip.SetPicturePlayhead(++f);
    QTest::qWait(30);
    // Without one step at least, the unchanged paint count below would prove nothing.
    EXPECT_GT(f, 1700);
    EXPECT_EQ(regions.paints, paints);

    // The screen holds what the partial repaints have built up, while grab() has the widget draw
    // itself afresh. A column that was not cleaned up behind a playhead makes the two differ.
    const QImage onScreen = strip.screen()->grabWindow(strip.winId()).toImage();
    const QImage whole = strip.grab().toImage();
    ASSERT_EQ(onScreen.size(), whole.size());
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32),
              whole.convertToFormat(QImage::Format_RGB32));
}

// A playhead is drawn over its field's middle, where a click lands on that field, at any
// zoom: a whole run of several fields a column, a field a few columns wide, a field many.
TEST(RunStrip, APlayheadSitsOverTheFieldAClickThereGoesTo) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= 3000; ++f)
        fields.push_back(f);
    const auto model =
        test::MadeUpRun(fields, fields, [](std::int32_t) { return test::MadeUpRecord{}; });
    RunStrip strip;
    strip.resize(700, 200);
    strip.SetModel(model);
    // Takes the picture playhead out of view, so the red looked for below can only be the data
    // one's.
    strip.SetPicturePlayhead(-100000);
    const QRect lane = strip.LaneRect(RunStrip::Lane::Speed);
    // The pair of zeros leaves the view as SetModel made it, the whole run. In a lane of 700
    // columns the three views would give about 4.3 fields a column, 7 columns a field and 35
    // columns a field.
    for (const auto& [from, to] :
         {std::pair{0.0, 0.0}, std::pair{1000.0, 1100.0}, std::pair{1000.0, 1020.0}}) {
        if (to > from)
            strip.SetView(from, to);
        const double fieldsAColumn = (strip.View().second - strip.View().first) / lane.width();
        for (const std::int32_t field : {1005, 1010, 1017}) {
            strip.SetDataPlayhead(field);
            QImage image(strip.size(), QImage::Format_RGB32);
            strip.render(&image);
            std::vector<int> drawn;
            for (int x = lane.left(); x <= lane.right(); ++x) {
                // The playhead's red is 220, not the 255 of the speed line, so the two can be told
                // apart by exact colour in the same lane.
                if (image.pixelColor(x, lane.center().y()) == QColor(220, 0, 0))
                    drawn.push_back(x);
            }
            ASSERT_FALSE(drawn.empty()) << from << " " << field;
            for (const int x : drawn) {
                // The pen is two columns wide: a column either side of the middle's.
                EXPECT_LE(std::abs(strip.FieldAtX(x) - field), std::floor(2 * fieldsAColumn))
                    << "view " << from << " .. " << to << ", field " << field << ", x " << x;
            }
        }
    }
}

// A touchpad's small steps zoom a little each, whether it tells its steps as angles or only
// as pixels; a whole notch zooms to 0.8 of the span.
TEST(RunStrip, SmallWheelStepsZoomALittle) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= 1000; ++f)
        fields.push_back(f);
    const auto model =
        test::MadeUpRun(fields, {}, [](std::int32_t) { return test::MadeUpRecord{}; });
    struct Case {
        QPoint angle, pixels;
        double span;  // of the 1,000 fields shown before
    };
    // A notch is 120 units and the steps compound: 12 units give 0.8 to the power 12 / 120, which
    // is 0.97793, so ten of them make one notch. The second case carries both angle and pixels and
    // must count them once; counted twice, the span would be about 956.
    const Case cases[] = {
        {QPoint(0, 120), QPoint(), 800},
        {QPoint(0, 12), QPoint(0, 12), 1000 * 0.97793},
        {QPoint(), QPoint(0, 12), 1000 * 0.97793},
        {QPoint(0, -12), QPoint(), 1000},  // out, and the whole run is all there is
    };
    for (const Case& c : cases) {
        // A new strip for each case, so that every zoom starts from the whole 1,000 fields and not
        // from the span the last case left.
        RunStrip strip;
        strip.resize(900, 200);
        strip.SetModel(model);
        const QPointF at(strip.LaneRect(RunStrip::Lane::Records).center());
        QWheelEvent wheel(at, at, c.pixels, c.angle, Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate,
                          false);
        // sendEvent returns after the strip has handled the wheel, so the view can be read at
        // once.
        QApplication::sendEvent(&strip, &wheel);
        const auto [from, to] = strip.View();
        EXPECT_NEAR(to - from, c.span, 0.01) << c.angle.y() << " " << c.pixels.y();
    }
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
    // Attached before the first paint, which is what asks for the pictures, so that no Ready
    // signal can slip by unseen.
    QSignalSpy ready(&strip.Pictures(), &Thumbnails::Ready);
    strip.render(&image);
    EXPECT_EQ(PixelsOf(image, lane, QColor(255, 0, 0)), 0) << "nothing made before the paint";
    // Paints again after each Ready signal or 100 ms, whichever is first, and gives up after 50
    // rounds, about five seconds. Whether the wait saw a signal does not matter: red pixels in the
    // lane decide.
    for (int i = 0; i < 50 && PixelsOf(image, lane, QColor(255, 0, 0)) == 0; ++i) {
        ready.wait(100);
        // Wipes the round before, so that the red counted is from this paint alone.
        image.fill(Qt::white);
        strip.render(&image);
    }
    EXPECT_GT(PixelsOf(image, lane, QColor(255, 0, 0)), 100);
    // The slots fill the lane to its right edge at any width, without gaps of a slot.
    for (int width : {300, 700, 701, 733, 1920}) {
        strip.resize(width, 200);
        const QRect wide = strip.LaneRect(RunStrip::Lane::Thumbnails);
        const auto places = strip.ThumbnailSlots();
        ASSERT_FALSE(places.empty());
        EXPECT_EQ(places.front().first.left(), wide.left()) << width;
        // Two columns stay free after the last slot, the same as between slots, so every slot
        // takes up its own width and two more.
        EXPECT_EQ(places.back().first.right() + 2, wide.right()) << width;
        // right() is the slot's last column, so + 1 would touch and + 3 leaves two columns
        // between: a slot over columns 0 .. 39 is followed by one starting at 42.
        for (std::size_t k = 1; k < places.size(); ++k)
            EXPECT_EQ(places[k].first.left(), places[k - 1].first.right() + 3) << width;
    }
    SetDriveFolder('d', {});
}

// The expected colours are written out again here and compared exactly, so a change of the strip's
// palette has to be made in both places.
QColor RecordColour(RecordState s) {
    switch (s) {
        case RecordState::Decoded:
            return {96, 176, 96};
        case RecordState::RowsOutOfRange:
            return {232, 168, 40};
        case RecordState::Failing:
            return {214, 40, 40};
        case RecordState::Missing:
            return {150, 150, 150};
        // Light grey, not white: white is kept for columns that hold no field of the run, and the
        // lane test tells the two apart.
        default:
            return {232, 232, 232};
    }
}

// Refused, missing and the remaining states share the shades RecordColour uses for failing,
// missing and the rest; only the blue of a present picture is its own.
QColor PictureColour(PictureState s) {
    switch (s) {
        case PictureState::Present:
            return {80, 130, 200};
        case PictureState::Refused:
            return {214, 40, 40};
        case PictureState::Missing:
            return {150, 150, 150};
        default:
            return {232, 232, 232};
    }
}

// A column's summary the plain way: every whole number whose span meets the column.
ColumnSummary PlainColumn(const RunModel& m, double lo, double hi) {
    ColumnSummary s;
    // Needs a model with at least one field, since the ends are read without a check.
    const std::int64_t first = m.FieldAt(0), last = m.FieldAt(m.Size() - 1);
    // Field n covers n up to n + 1, so the walk starts at the field lo falls in and stops before
    // hi. A column from 8.2 to 9.1 takes 8 and 9; one from 8 to 10 takes 8 and 9 but not 10.
    for (auto n = static_cast<std::int64_t>(std::floor(lo)); n < hi; ++n) {
        if (n < first || n > last)
            continue;
        s.any = true;
        // A number between the run's ends that the model does not hold is a gap, and counts as
        // missing in both lanes, not as background.
        const auto i = m.IndexOf(static_cast<std::int32_t>(n));
        const RecordState r = i ? m.Record(*i) : RecordState::Missing;
        const PictureState p = i ? m.Picture(*i) : PictureState::Missing;
        // Only a worse state replaces the one held, so one failing record colours a column however
        // many good ones share it.
        if (Severity(r) > Severity(s.record))
            s.record = r;
        if (Severity(p) > Severity(s.picture))
            s.picture = p;
        // The index is tested before each read, as a gap has none. The first value found sets both
        // ends of the range and later ones widen it: 50 and then 43 give 43 .. 50. Fields without
        // a value leave it alone, so a column may have fields and still no range.
        for (auto [value, low, high] :
             {std::tuple{i ? m.Speed(*i) : std::nullopt, &s.speedMin, &s.speedMax},
              std::tuple{i ? m.Sum(*i) : std::nullopt, &s.sumMin, &s.sumMax}}) {
            if (value) {
                *low = *low ? std::min(**low, *value) : *value;
                *high = *high ? std::max(**high, *value) : *value;
            }
        }
    }
    return s;
}

// The extent of a colour down one column of a lane: its first and last row, or none.
std::optional<std::pair<int, int>> Extent(const QImage& image, int x, const QRect& lane, QColor c) {
    std::optional<std::pair<int, int>> e;
    // Starts and ends one row inside the lane, leaving its frame out. Only the first and last
    // matching rows are kept, so another colour between them goes unnoticed.
    for (int y = lane.top() + 1; y < lane.bottom(); ++y) {
        if (image.pixelColor(x, y) == c)
            e = e ? std::pair(e->first, y) : std::pair(y, y);
    }
    return e;
}

// The strip's lanes, pixel column by pixel column, against each column's fields read one
// by one: its blocks, its runs of one colour and its batched lines draw what every column
// drawn on its own would.
TEST(RunStrip, TheLanesShowEachColumnsFieldsAsReadOneByOne) {
    std::vector<std::int32_t> records, pictures;
    for (int f = -3; f <= 30000; ++f) {
        // Zero is a multiple of both 3001 and 1777, so field 0 has neither file though -3 .. -1
        // have both. 9000 .. 9400 is a gap in both lanes, wide enough to fill whole columns.
        if (f % 3001 != 0 && (f < 9000 || f > 9400))
            records.push_back(f);
        if (f % 1777 != 0 && (f < 9000 || f > 9400))
            pictures.push_back(f);
    }
    const auto model = test::MadeUpRun(
        records, pictures,
        [](std::int32_t f) {
            test::MadeUpRecord r;
            if (f % 2500 != 0) {
                // The remainder of a negative number is negative in C++, so 61 or 1000 is added
                // and the remainder taken again: for f = -1, -50 becomes 11 and the speed is 51.
                // The product is taken in 64 bits because 30000 * 104729 does not fit in 32.
                r = test::SpeedAndSum(
                    static_cast<std::int32_t>(40 + (std::int64_t{f} * 7919 % 61 + 61) % 61),
                    static_cast<std::int32_t>((std::int64_t{f} * 104729 % 1000 + 1000) % 1000 -
                                              500));
            }
            r.rowsInRange = f % 2500 != 0;
            r.failing = f % 4099 == 0;
            return r;
        },
        [](std::int32_t f) { return f % 2203 == 0; });

    RunStrip strip;
    strip.resize(900, 200);
    strip.SetModel(model);
    strip.SetDataPlayhead(-100000);  // out of sight: the lanes alone
    strip.SetPicturePlayhead(-100000);
    const QRect records_ = strip.LaneRect(RunStrip::Lane::Records);
    const QRect pictures_ = strip.LaneRect(RunStrip::Lane::Pictures);
    const QRect speed = strip.LaneRect(RunStrip::Lane::Speed);
    const QRect sum = strip.LaneRect(RunStrip::Lane::Sum);
    // After the whole run come a view with fractional ends just around the gap 9000 .. 9400, one
    // with fewer fields than columns around field 2500, whose rows are out of range, and one
    // reaching past the run's start at -3, where columns must stay blank.
    for (const auto& [from, to] : {std::pair{0.0, 0.0}, std::pair{8990.5, 9410.25},
                                   std::pair{2400.0, 2600.0}, std::pair{-50.0, 120.0}}) {
        if (to > from) {
            strip.SetView(from, to);
        } else {
            strip.ShowWholeRun();
        }
        // The view is read back from the strip, so the expected columns are cut from the span it
        // really shows, the whole run included.
        const auto [vFrom, vTo] = strip.View();
        QImage image(strip.size(), QImage::Format_RGB32);
        strip.render(&image);
        const int width = records_.width();
        std::vector<ColumnSummary> plain;
        // Speed is drawn on a scale of 0 .. 130 that only widens when a shown value lies beyond
        // it. The sum has no fixed scale and takes the lowest and highest values in view.
        std::int32_t speedLow = 0, speedHigh = 130;
        std::optional<std::int32_t> sumLow, sumHigh;
        // All columns are summarised before any is checked, since the height of a line in one
        // column depends on the extremes of them all.
        for (int c = 0; c < width; ++c) {
            const double w = (vTo - vFrom) / width;
            plain.push_back(PlainColumn(*model, vFrom + c * w, vFrom + (c + 1) * w));
            const ColumnSummary& s = plain.back();
            if (s.speedMin) {
                speedLow = std::min(speedLow, *s.speedMin);
                speedHigh = std::max(speedHigh, *s.speedMax);
            }
            if (s.sumMin) {
                sumLow = sumLow ? std::min(*sumLow, *s.sumMin) : *s.sumMin;
                sumHigh = sumHigh ? std::max(*sumHigh, *s.sumMax) : *s.sumMax;
            }
        }
        // A level sum would leave a scale of no height and a division by zero in row. One is added
        // on each side, so a constant 6 gets the scale 5 .. 7 and lies in the middle.
        if (sumLow && *sumLow == *sumHigh) {
            sumLow = *sumLow - 1;
            sumHigh = *sumHigh + 1;
        }
        // Rows count downwards: low lands on the lane's bottom row and high on its top row. In a
        // lane 41 rows high with the scale 0 .. 130, a speed of 65 lies 65 / 130 * 40 = 20 rows
        // above the bottom.
        const auto row = [](const QRect& lane, double v, double low, double high) {
            return lane.bottom() -
                   static_cast<int>(std::lround((v - low) / (high - low) * (lane.height() - 1)));
        };
        // The EXPECTs do not end the loop, so mismatches are also counted here and a view is given
        // up after about five, which keeps a broken lane from reporting hundreds of columns.
        int wrong = 0;
        for (int c = 1; c < width - 1 && wrong < 5; ++c) {  // within the lanes' frames
            const int x = records_.left() + c;
            const ColumnSummary& s = plain[static_cast<std::size_t>(c)];
            const QColor background = Qt::white;
            const std::string where =
                "view " + std::to_string(from) + " column " + std::to_string(c);
            const QColor r = image.pixelColor(x, records_.center().y());
            const QColor p = image.pixelColor(x, pictures_.center().y());
            const QColor wantR = s.any ? RecordColour(s.record) : background;
            const QColor wantP = s.any ? PictureColour(s.picture) : background;
            wrong += r != wantR || p != wantP;
            EXPECT_EQ(r, wantR) << where;
            EXPECT_EQ(p, wantP) << where;
            using Extent_ = std::optional<std::pair<int, int>>;
            // The highest speed comes first, because it has the smallest row number and Extent
            // reads from the top down.
            const Extent_ speedWant =
                s.speedMin ? Extent_(std::pair(row(speed, *s.speedMax, speedLow, speedHigh),
                                               row(speed, *s.speedMin, speedLow, speedHigh)))
                           : std::nullopt;
            const Extent_ sumWant = s.sumMin
                                        ? Extent_(std::pair(row(sum, *s.sumMax, *sumLow, *sumHigh),
                                                            row(sum, *s.sumMin, *sumLow, *sumHigh)))
                                        : std::nullopt;
            // The lane's own frame rows are left out on both sides.
            const auto inside = [](Extent_ e, const QRect& lane) {
                if (!e)
                    return e;
                e->first = std::max(e->first, lane.top() + 1);
                e->second = std::min(e->second, lane.bottom() - 1);
                // When the line lies wholly on a frame row nothing of it can be seen. In a lane
                // starting at row 100, an extent of 100 .. 100 becomes 101 .. 100, which is no
                // extent at all.
                return e->first <= e->second ? e : std::nullopt;
            };
            const Extent_ speedGot = Extent(image, x, speed, QColor(255, 0, 0));
            const Extent_ sumGot = Extent(image, x, sum, QColor(40, 40, 40));
            wrong += speedGot != inside(speedWant, speed) || sumGot != inside(sumWant, sum);
            EXPECT_EQ(speedGot, inside(speedWant, speed)) << where;
            EXPECT_EQ(sumGot, inside(sumWant, sum)) << where;
        }
    }
}

// Runs with nothing in a lane, or nothing at all, draw and answer without fault.
// The whole run's view follows the model's ends: wider as it grows, narrower when files
// at its ends go away, and the panels that follow the strip are told each time.
TEST(RunStrip, TheWholeRunNarrowsWhenFilesAtItsEndsGoAway) {
    auto model = std::make_shared<RunModel>();
    model->Begin({1, 2, 3, 4, 5}, {5}, 4);
    RunStrip strip;
    strip.resize(600, 190);
    strip.SetModel(model);
    strip.ModelGrew();
    // The view ends one past the last field, as field 5 takes up 5 to 6.
    EXPECT_EQ(strip.View(), (std::pair<double, double>{1, 6}));
    // Set up after the first ModelGrew, so that it counts only the two changes that follow.
    QSignalSpy moved(&strip, &RunStrip::ViewChanged);
    ASSERT_TRUE(model->AddFiles(7, true, false));
    strip.ModelGrew();
    // Field 6 has no files, yet the view spans it: only the ends of the run matter.
    EXPECT_EQ(strip.View(), (std::pair<double, double>{1, 8}));
    model->SetGone(7, false);
    model->SetGone(1, false);
    strip.ModelGrew();
    EXPECT_EQ(strip.View(), (std::pair<double, double>{2, 6})) << "5 keeps its picture";
    // One signal for the growth and one for the narrowing; the two SetGone calls before a single
    // ModelGrew make one change of view, not two.
    EXPECT_EQ(moved.count(), 2);
}

TEST(RunStrip, EmptyAndOneSidedRunsDrawAndAnswer) {
    test::TempDir dir;
    dir.Write("pictures-only/image/0003.bmp", "x");
    dir.Write("pictures-only/image/0007.bmp", "x");
    std::filesystem::create_directories(dir.Path() / "nothing/data");
    for (const char* run : {"pictures-only", "nothing"}) {
        auto model = std::make_shared<RunModel>();
        SurveyRun((dir.Path() / run).string(), nullptr, model.get());
        RunStrip strip;
        strip.resize(600, 190);
        strip.SetModel(model);
        QImage image(strip.size(), QImage::Format_RGB32);
        strip.render(&image);
        QSignalSpy chosen(&strip, &RunStrip::FieldChosen);
        for (const auto key : {Qt::Key_Right, Qt::Key_End, Qt::Key_F8})
            QTest::keyClick(&strip, key);
        if (model->Size() == 0) {
            EXPECT_EQ(chosen.count(), 0) << run;
            EXPECT_EQ(strip.NextProblem(0, true), std::nullopt) << run;
        } else {
            // Each of the three keys announces a field once, and with no field to go to, in the
            // other run, none does.
            EXPECT_EQ(chosen.count(), 3) << run;
            EXPECT_EQ(strip.NextProblem(0, true), 3) << run << ": no record is a problem";
            const QRect records = strip.LaneRect(RunStrip::Lane::Records);
            // Fields 3 .. 7 make a view from 3 to 8, whose middle falls in field 5. That field has
            // no file of either kind but lies inside the run, so it shows the grey of a missing
            // record.
            EXPECT_EQ(image.pixelColor(records.center()), QColor(150, 150, 150)) << run;
        }
    }
}

// The strip's picture as SVG holds its lanes' names and the ruler's numbers as text; a path
// that cannot be written says why and leaves nothing under the name.
TEST(RunStrip, ItsSvgHoldsItsWordsAsTextAndABadPathWritesNothing) {
    auto model = std::make_shared<RunModel>();
    std::vector<std::int32_t> fields;
    for (std::int32_t f = 1; f <= 300; ++f)
        fields.push_back(f);
    model->Begin(fields, fields, 0);
    RunStrip strip;
    strip.resize(800, 190);
    strip.SetModel(model);
    strip.ModelGrew();
    test::TempDir dir;
    const std::string path = (dir.Path() / "strip.svg").string();
    // SaveSvg answers with its error message, so an empty string means that the file was written.
    EXPECT_EQ(strip.SaveSvg(QString::fromStdString(path)), QString());
    std::ifstream in(path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each pattern takes in the end of the opening tag and the closing tag, so it matches a text
    // element's whole content: a 1100 would not pass for 100, and letters drawn as outlines would
    // not be found.
    for (const char* word : {">记录</text>", ">图像</text>", ">100</text>", ">300</text>"})
        EXPECT_NE(svg.find(word), std::string::npos) << word;
    const std::string bad = (dir.Path() / "no/such/folder/strip.svg").string();
    EXPECT_FALSE(strip.SaveSvg(QString::fromStdString(bad)).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// The right button drags the view; released where it was pressed, it opens the strip's menu
// with the actions put on the strip, then 图片.
TEST(RunStrip, ARightClickWithoutADragOpensItsMenuAndADragPans) {
    auto model = std::make_shared<RunModel>();
    std::vector<std::int32_t> fields;
    for (std::int32_t f = 1; f <= 300; ++f)
        fields.push_back(f);
    model->Begin(fields, {}, 0);
    RunStrip strip;
    strip.resize(800, 190);
    strip.SetModel(model);
    strip.ModelGrew();
    // Zoomed in first, so that there are earlier fields for the drag to bring into view.
    strip.SetView(100, 200);
    QAction put(QStringLiteral("put"));
    strip.addAction(&put);
    const QPoint at = strip.LaneRect(RunStrip::Lane::Records).center();
    // Looked up anew by object name at each call, so one helper serves to show both that no menu
    // exists after the drag and that one does after the click.
    const auto menu = [&strip] { return strip.findChild<QMenu*>(QStringLiteral("StripMenu")); };
    QTest::mousePress(&strip, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseMove(&strip, at + QPoint(60, 0));
    QTest::mouseRelease(&strip, Qt::RightButton, Qt::NoModifier, at + QPoint(60, 0));
    EXPECT_LT(strip.View().first, 100) << "a drag to the right shows earlier fields";
    EXPECT_EQ(menu(), nullptr) << "a drag opens no menu";
    QTest::mousePress(&strip, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(&strip, Qt::RightButton, Qt::NoModifier, at);
    // The release has returned by now, so the menu has to open without waiting for a choice; a
    // menu run in its own event loop would hold the test here.
    ASSERT_NE(menu(), nullptr);
    const auto actions = menu()->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions.front(), &put);
    EXPECT_EQ(actions.back()->text(), QString::fromUtf8("图片"));
    // An open popup takes the mouse and keyboard, so it is closed before the strip goes.
    menu()->close();
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// A run and its replay that differ on fields 20 and 70 (speed) and 45 (no record): the
// 差异 lane marks those columns and no others, says what differs, and F8 stops there.
TEST(RunStrip, TheDifferencesLaneMarksAndFindsTheFieldsThatDiffer) {
    std::vector<std::int32_t> fields;
    for (int f = 1; f <= 100; ++f)
        fields.push_back(f);
    const auto run =
        test::MadeUpRun(fields, fields, [](std::int32_t) { return test::SpeedAndSum(50, 6); });
    std::vector<std::int32_t> replayed = fields;
    // Erases by value, so record 45 goes and not the one at index 45. Its picture stays in the
    // replay, so the field still exists there and differs by its record.
    std::erase(replayed, 45);
    const auto replay = test::MadeUpRun(replayed, fields, [](std::int32_t f) {
        return test::SpeedAndSum(f == 20 || f == 70 ? 51 : 50, 6);
    });
    RunStrip strip;
    strip.resize(600, 220);
    strip.SetModel(run);
    strip.SetDataPlayhead(-1000);
    strip.SetPicturePlayhead(-1000);
    // The lane takes no room until there is a run to compare with.
    EXPECT_TRUE(strip.LaneRect(RunStrip::Lane::Differences).isEmpty());
    strip.SetComparison(replay);
    const QRect lane = strip.LaneRect(RunStrip::Lane::Differences);
    ASSERT_FALSE(lane.isEmpty());
    EXPECT_GT(lane.top(), strip.LaneRect(RunStrip::Lane::Comparison).bottom());
    EXPECT_LT(lane.bottom(), strip.LaneRect(RunStrip::Lane::Thumbnails).top());
    ASSERT_EQ(strip.Differences().size(), 3u);

    QImage image(strip.size(), QImage::Format_RGB32);
    strip.render(&image);
    const int y = lane.center().y();
    for (int f = 1; f <= 100; ++f) {
        const bool differs = f == 20 || f == 45 || f == 70;
        // With 100 fields in at most 600 columns a field is several columns wide, so its middle
        // stays clear of a marked neighbour.
        const QColor c = image.pixelColor(strip.XOfField(f + 0.5), y);
        EXPECT_EQ(c != QColor(Qt::white), differs) << "field " << f;
    }
    EXPECT_EQ(strip.TooltipAt(QPoint(strip.XOfField(20.5), y)).toStdString(),
              "第 20 场与对比运行不同：速度");
    EXPECT_EQ(strip.TooltipAt(QPoint(strip.XOfField(30.5), y)).toStdString(),
              "第 30 场与对比运行相同");
    // A record missing on one side also has no speed to match, so both are named; the search
    // leaves the rest of the sentence open.
    EXPECT_NE(strip.TooltipAt(QPoint(strip.XOfField(45.5), y)).toStdString().find("记录、速度"),
              std::string::npos);

    // Records and pictures are all good here, so every stop comes from a difference. The field
    // started from is not answered itself: from 20 the next is 45, and from 70 there is none.
    EXPECT_EQ(strip.NextProblem(1, true), 20);
    EXPECT_EQ(strip.NextProblem(20, true), 45);
    EXPECT_EQ(strip.NextProblem(70, true), std::nullopt);
    EXPECT_EQ(strip.NextProblem(69, false), 45);
    // Taking the comparison away must clear the differences with it, or F8 would go on stopping at
    // them.
    strip.SetComparison(nullptr);
    EXPECT_TRUE(strip.Differences().empty());
    EXPECT_EQ(strip.NextProblem(1, true), std::nullopt);
}

}  // namespace
}  // namespace smartcar

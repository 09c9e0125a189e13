#include "overview/value_plot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "runs/record_outcome.h"
#include "runs/run_survey.h"
#include "support/made_up_run.h"
#include "support/plain_plot.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;

// Fields 1 .. 12 with speed 40 + 3 f and p = f: record 5 missing, 8 failing in its centres.
std::shared_ptr<RunModel> GappyRun(test::TempDir& dir) {
    for (int f = 1; f <= 12; ++f) {
        if (f == 5)
            continue;
        std::string line = MakeLine(40 + 3 * f, 1, 0, f, 0, 0, 1);
        if (f == 8)
            line.replace(0, 4, "  x ");  // its speed does not convert; its p does
        char name[32];
        std::snprintf(name, sizeof name, "d/data/%.4d.txt", f);
        dir.Write(name, line + "\r\n");
    }
    auto model = std::make_shared<RunModel>();
    SurveyRun((dir.Path() / "d").string(), nullptr, model.get());
    return model;
}

int Painted(const QImage& image, int x, const QRect& plot, QColor colour) {
    int n = 0;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

// 3,000 fields numbered from 1 with holes (no file), failing records (no speed) and a
// speed that walks up and down.
std::shared_ptr<RunModel> WalkingRun() {
    std::vector<std::int32_t> records;
    for (int f = 1; f <= 3000; ++f) {
        if (f % 211 != 0 && (f < 1500 || f > 1530))
            records.push_back(f);
    }
    int speed = 60;
    return test::MadeUpRun(records, {}, [&speed](std::int32_t f) {
        speed = std::clamp(speed + static_cast<int>(std::int64_t{f} * 7919 % 9) - 4, 0, 130);
        test::MadeUpRecord r = test::SpeedAndSum(
            speed, static_cast<std::int32_t>(std::int64_t{f} * 104729 % 200 - 100));
        if (f % 97 == 0) {
            r.failing = true;
            r.values.speed.reset();
        }
        return r;
    });
}

// The plot's pixels equal the plain drawing of its values, field by field, zoomed out
// (many fields a column), about one field a column, and zoomed in (many columns a field),
// at whole and fractional ends, across holes and failures.
TEST(ValuePlot, LinesEqualThePlainDrawingFieldByField) {
    const auto model = WalkingRun();
    ValuePlot plot;
    plot.resize(58 + 4 + 600, 240);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::Sum},
                    RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})});
    plot.SetPlayhead(-1000000);
    for (const bool lanes : {true, false}) {
        for (const auto& [from, to] :
             {std::pair{0.0, 3001.0}, std::pair{1.0, 601.0}, std::pair{-50.5, 1234.25},
              std::pair{1480.3, 1541.7}, std::pair{2990.0, 3100.0}, std::pair{96.6, 98.9}}) {
            plot.SetLanes(lanes);
            // Views that reach past the run are shown within it.
            plot.SetView(from, to);
            const auto [shownFrom, shownTo] = plot.View();
            EXPECT_GE(shownFrom, 1);
            EXPECT_LE(shownTo, 3001);
            QImage image(plot.size(), QImage::Format_RGB32);
            plot.render(&image);
            const QImage plain = test::PlainPlotLines(plot, *model, shownFrom, shownTo);
            // Something to compare: every value's colour shows.
            for (std::size_t v = 0; v < 3; ++v) {
                int seen = 0;
                for (int x = plot.PlotRect().left(); x <= plot.PlotRect().right(); ++x)
                    seen += Painted(image, x, plot.PlotRect(), ValuePlot::ColourOf(v));
                EXPECT_GT(seen, 10) << "value " << v << ", view " << from << " .. " << to;
            }
            EXPECT_EQ(test::DifferingPixels(image, plain, plot.PlotRect()), 0)
                << "view " << from << " .. " << to << (lanes ? ", lanes" : ", one axis");
        }
    }
}

// In lanes each value keeps a scale of its own: speed (0 .. 130) and sum (-100 .. 99) each
// fill their lane, where on one axis they share the widest range. A Ctrl+wheel zooms the
// lane under the pointer alone; a double click fits it again.
TEST(ValuePlot, LanesScaleEachValueAndCtrlWheelZoomsOneLane) {
    const auto model = WalkingRun();
    ValuePlot plot;
    plot.resize(600, 300);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::Sum}});
    plot.SetView(1, 3001);
    const auto draw = [&plot] {
        QImage image(plot.size(), QImage::Format_RGB32);
        plot.render(&image);
        return image;
    };
    ASSERT_TRUE(plot.Lanes()) << "values part into lanes unless the user puts them together";
    draw();
    const auto rects = plot.LaneRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_LT(rects[0].bottom(), rects[1].top());
    EXPECT_EQ(rects[1].bottom(), plot.PlotRect().bottom());
    const auto speed = plot.LaneRange(0), sum = plot.LaneRange(1);
    ASSERT_TRUE(speed && sum);
    EXPECT_GE(speed->first, 0);
    EXPECT_LE(speed->second, 130);
    EXPECT_EQ(sum->first, -100);
    EXPECT_EQ(sum->second, 99);

    QWheelEvent wheel(QPointF(rects[1].center()), QPointF(rects[1].center()), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    const auto fields = plot.View();
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_EQ(plot.View(), fields) << "the field axis stays";
    draw();
    EXPECT_EQ(plot.LaneRange(0), speed) << "the other lane stays fitted";
    EXPECT_TRUE(plot.Fitted(0));
    EXPECT_FALSE(plot.Fitted(1));
    const auto zoomed = plot.LaneRange(1);
    ASSERT_TRUE(zoomed);
    EXPECT_NEAR(zoomed->second - zoomed->first, 199 * 0.64, 1e-6);
    // A zoomed lane cuts its line at its edges: nothing of sum's colour outside its lane.
    const QImage image = draw();
    int inside = 0;
    for (int y = plot.PlotRect().top(); y <= plot.PlotRect().bottom(); ++y) {
        for (int x = rects[1].left(); x <= rects[1].right(); ++x) {
            if (image.pixelColor(x, y) != ValuePlot::ColourOf(1))
                continue;
            ASSERT_TRUE(y > rects[1].top() && y < rects[1].bottom()) << x << ", " << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 100);
    QTest::mouseDClick(&plot, Qt::LeftButton, Qt::NoModifier, rects[1].center());
    draw();
    EXPECT_TRUE(plot.Fitted(1));
    EXPECT_EQ(plot.LaneRange(1), sum);

    // On one axis both share the range that holds both.
    plot.SetLanes(false);
    draw();
    ASSERT_EQ(plot.LaneCount(), 1u);
    EXPECT_EQ(plot.LaneRange(0), std::pair(-100.0, std::max(99.0, speed->second)));
}

// A value with nothing in view leaves its lane saying so, and the other lanes drawn; a
// constant value and values near the ends of 32 bits get ticks that are whole steps within
// the range, without overflow or division by zero; a lane squeezed to a few rows keeps
// labels apart by dropping them.
// What a lane shows is worked out from the run and the view, not left by a paint: a plot
// never drawn (hidden, or behind another tab) zooms a lane, and its scales follow the view.
TEST(ValuePlot, ALaneZoomsAndFollowsTheViewWithoutAPaint) {
    const auto model = WalkingRun();
    ValuePlot plot;
    plot.resize(600, 300);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::Sum}});
    const auto whole = plot.LaneRange(1);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, (std::pair<double, double>(-100, 99)));
    plot.SetView(1, 11);
    const auto narrow = plot.LaneRange(1);
    ASSERT_TRUE(narrow);
    EXPECT_LT(narrow->second - narrow->first, whole->second - whole->first);
    const QPointF middle(plot.LaneRects()[1].center());
    QWheelEvent wheel(middle, middle, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_FALSE(plot.Fitted(1));
    EXPECT_TRUE(plot.Fitted(0));
}

TEST(ValuePlot, ValueAxesOfEmptyConstantHugeAndSqueezedLanes) {
    const auto model = WalkingRun();
    ValuePlot plot;
    plot.resize(400, 240);
    plot.SetModel(model);
    plot.SetValues({RunValue{RunValue::Kind::Speed}, RunValue{RunValue::Kind::Centre, 3}});
    plot.SetView(1, 3001);
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    EXPECT_TRUE(plot.LaneRange(0).has_value());
    EXPECT_FALSE(plot.LaneRange(1).has_value()) << "no record of this run has rows";

    // Every tick a whole multiple of a step of 1, 2, 2.5 or 5 times a power of ten, within
    // the range, at least a label's height apart; as many as fit, one at the least where the
    // range holds a multiple of the step, four where a lane 80 pixels high or more holds
    // them; the constant's and the reversed range's none.
    struct Case {
        double low, high;
        int pixels;
        std::size_t fewest;
    };
    const double big = 2147483647.0;
    const int label = plot.fontMetrics().height();
    for (const Case& c : std::vector<Case>{
             {0, 100, 200, 3},
             {-302.6, 299.3, 200, 3},
             {41, 43, 200, 3},
             {0.00001, 0.00009, 200, 0},
             {big - 1, big + 1, 200, 3},
             {-big - 2, -big, 100, 2},
             {-big, big, 200, 3},
             {5, 5, 200, 0},
             {6, 5, 200, 0},
             {0, 100, 10, 1},
             {-50000, 0, 80, 4},
             {-50000, 0, 96, 4},
             {0, 1, 80, 4},
             {0, 3.7, 80, 4},
             {38, 61, 80, 4},
             {29, 50, 117, 4},
             {-61234, 62876, 90, 4},
             {0.013, 0.0172, 80, 4},
         }) {
        const auto ticks = plot.ValueTicks(c.low, c.high, c.pixels);
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high << " over " << c.pixels);
        EXPECT_GE(ticks.size(), c.fewest);
        if (ticks.size() < 2)
            continue;
        const double step = ticks[1] - ticks[0];
        const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double factor = step / power;
        EXPECT_TRUE(std::fabs(factor - 1) < 1e-6 || std::fabs(factor - 2) < 1e-6 ||
                    std::fabs(factor - 2.5) < 1e-6 || std::fabs(factor - 5) < 1e-6)
            << step;
        EXPECT_GE(step / (c.high - c.low) * c.pixels, label);
        for (const double t : ticks) {
            EXPECT_GE(t, c.low);
            EXPECT_LE(t, c.high);
            EXPECT_NEAR(t / step, std::round(t / step), 1e-6);
        }
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k] - ticks[k - 1], step, step * 1e-6);
    }
}

// The window's plot saved is a figure: laid out for a page whatever the panel's size, its
// legend naming the values, not the playhead's field, unless 含播放头数值 is on; cursors
// placed are in it.
TEST(ValuePlot, ASavedPlotIsAFigureWithThePlayheadsFiguresOnlyWhenAsked) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(300, 120);
    plot.SetModel(GappyRun(dir));
    plot.SetRunName(QStringLiteral("r7"));
    plot.SetValues({RunValue{RunValue::Kind::Speed}});
    plot.SetPlayhead(6);
    plot.SetCursorA(3);
    ASSERT_NE(plot.LegendText().indexOf(QString::fromUtf8("第 6 场")), -1);
    // The file, and its texts run together as a reader sees them.
    const auto saved = [&] {
        const QString path = QString::fromStdString((dir.Path() / "p.svg").string());
        EXPECT_EQ(plot.SaveSvg(path), QString());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QString texts;
        const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
        for (auto t = text.globalMatch(svg); t.hasNext();)
            texts += t.next().captured(1);
        return std::pair(svg, texts.simplified());
    };
    const auto [svg, texts] = saved();
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 %1 ").arg(ValuePlot::kVectorWidth)));
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>r7 · ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("speed 58"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("A 第 3 场"))) << texts.toStdString();
    plot.SetPlayheadInFigures(true);
    const QString with = saved().second;
    EXPECT_TRUE(with.contains(QStringLiteral("speed 58")))
        << "speed 40 + 3 x 6: " << with.toStdString();
    EXPECT_EQ(plot.Picture(1).width(), 720) << "no narrower than a page's column";
}

// A field without the value is a gap in the line, never a zero, and the line does not
// bridge it; fields with it are drawn and joined.
TEST(ValuePlot, FieldsWithoutTheValueAreGaps) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(58 + 4 + 120, 160);  // ten pixel columns a field
    plot.SetModel(GappyRun(dir));
    plot.SetView(1, 13);
    plot.SetPlayhead(-100);
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    const QRect area = plot.PlotRect();
    const QColor red = ValuePlot::ColourOf(0);
    for (int f = 1; f <= 12; ++f) {
        const int middle = plot.XOfField(f + 0.5);
        const bool has = f != 5 && f != 8;
        EXPECT_EQ(Painted(image, middle, area, red) > 0, has) << "field " << f;
    }
    // Between 4 and 6 nothing at all: no line across the missing record.
    for (int x = plot.XOfField(5); x < plot.XOfField(6); ++x)
        EXPECT_EQ(Painted(image, x, area, red), 0) << x;
    // 2 and 3 are joined: the step up between them is drawn.
    EXPECT_GT(Painted(image, plot.XOfField(3), area, red), 0);
}

// A plot squeezed flatter than its legend draws nothing of its lines outside itself (they
// are written straight into the image where they can be).
TEST(ValuePlot, ASqueezedPlotDrawsWithinItself) {
    const auto model = WalkingRun();
    for (const int height : {1, 20, 38, 41}) {
        ValuePlot plot;
        plot.resize(300, height);
        plot.SetModel(model);
        plot.SetView(1, 3001);
        QImage image(plot.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        plot.render(&image);
        const QImage plain = test::PlainPlotLines(plot, *model, 1, 3001);
        EXPECT_EQ(test::DifferingPixels(image, plain, plot.PlotRect() & image.rect()), 0)
            << "height " << height;
    }
}

// Zoomed out, a column holds several fields: the line is not joined from the column before
// when a missing record lies between their fields.
TEST(ValuePlot, AGapInsideAColumnBoundaryIsNotBridged) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(58 + 4 + 6, 160);  // six columns, two fields each: 1-2, 3-4, 5-6, ...
    plot.SetModel(GappyRun(dir));
    plot.SetView(1, 13);
    plot.SetPlayhead(-100);
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    const QRect area = plot.PlotRect();
    const QColor red = ValuePlot::ColourOf(0);
    // Rows as the plot scales them: speeds 43 (field 1) .. 76 (field 12) over the plot.
    const auto row = [&area](double speed) {
        return area.bottom() - 1 -
               static_cast<int>(std::lround((speed - 43) / 33 * (area.height() - 3)));
    };
    const auto lowest = [&](int x) {
        int y = -1;
        for (int r = area.top() + 1; r < area.bottom(); ++r)
            y = image.pixelColor(x, r) == red ? r : y;
        return y;
    };
    // Fields 5-6 hold only 6's speed (58); the line goes on up to 7 (61) but is not joined
    // down from 4 (52) across the missing record 5.
    const auto highest = [&](int x) {
        for (int r = area.top() + 1; r < area.bottom(); ++r) {
            if (image.pixelColor(x, r) == red)
                return r;
        }
        return -1;
    };
    EXPECT_EQ(lowest(area.left() + 2), row(58));
    EXPECT_EQ(highest(area.left() + 1), row(52)) << "nothing joins 4 upward to 6";
}

TEST(ValuePlot, TheLegendGivesTheValuesAtThePlayheadAndTheWheelZoomsAboutThePointer) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(400, 160);
    plot.SetModel(GappyRun(dir));
    plot.SetValues({{RunValue::Kind::Speed}, {RunValue::Kind::P}});
    plot.SetView(0, 13);
    plot.SetPlayhead(7);
    EXPECT_EQ(plot.LegendText(), QString::fromUtf8("第 7 场 · speed 61 · p 7"));
    {
        // Each value's name drawn after a key of its line's colour, in the values' order.
        QImage image(plot.size(), QImage::Format_RGB32);
        plot.render(&image);
        const auto keyAt = [&](QColor colour) {
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < 16; ++y)
                    if (image.pixelColor(x, y) == colour)
                        return x;
            return -1;
        };
        const int speedKey = keyAt(ValuePlot::ColourOf(0)), pKey = keyAt(ValuePlot::ColourOf(1));
        EXPECT_GT(speedKey, 0);
        EXPECT_GT(pKey, speedKey);
    }
    plot.SetPlayhead(8);
    EXPECT_EQ(plot.LegendText(), QString::fromUtf8("第 8 场 · speed – · p 8"));
    plot.SetPlayhead(0);
    EXPECT_EQ(plot.LegendText(), QString::fromUtf8("speed · p")) << "before any field is shown";
    // Cursors by Ctrl+click and Shift+click: the values at both and their differences.
    plot.SetPlayhead(-100);
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::ControlModifier,
                      QPoint(plot.XOfField(2.5), plot.PlotRect().center().y()));
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(plot.XOfField(10.5), plot.PlotRect().center().y()));
    EXPECT_EQ(plot.CursorText(),
              QString::fromUtf8(
                  "A 第 2 场 · B 第 10 场 · B−A 8 场 · speed 46 / 70，差 24 · p 2 / 10，差 8"));
    plot.SetCursorB(8);
    EXPECT_EQ(plot.CursorText(),
              QString::fromUtf8("A 第 2 场 · B 第 8 场 · B−A 6 场 · speed 46 / – · p 2 / 8，差 6"));
    const auto span = [&plot] { return plot.View().second - plot.View().first; };
    const std::int32_t pointed = plot.FieldAtX(200);
    const double whole = span();  // the run's ends: 12 fields
    QWheelEvent wheel(QPointF(200, 80), QPointF(200, 80), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_NEAR(span(), std::max(FieldAxis::kSmallestSpan, whole * 0.8), 1e-9);
    EXPECT_EQ(plot.FieldAtX(200), pointed) << "the field under the pointer stays there";
    // A touchpad's small step zooms a little (out: in is as deep as a zoom goes).
    const double zoomed = span();
    QWheelEvent small(QPointF(200, 80), QPointF(200, 80), QPoint(), QPoint(0, -15), Qt::NoButton,
                      Qt::NoModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(&plot, &small);
    EXPECT_NEAR(span(), zoomed * std::pow(0.8, -15.0 / 120), 1e-9);
}

// The plot's buttons are the strip's: a middle or right drag pans, a right click without a
// drag opens the menu.
TEST(ValuePlot, ARightOrMiddleDragPansAndARightClickOpensTheMenu) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(400, 160);
    plot.SetModel(GappyRun(dir));
    plot.SetValues({{RunValue::Kind::Speed}});
    plot.SetView(4, 9);
    const QPoint at = plot.PlotRect().center();
    const auto menu = [&plot] { return plot.findChild<QMenu*>(QStringLiteral("PlotMenu")); };
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        plot.SetView(4, 9);
        QTest::mousePress(&plot, button, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(60, 0)),
                         plot.mapToGlobal(QPointF(at + QPoint(60, 0))), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(&plot, &move);
        QTest::mouseRelease(&plot, button, Qt::NoModifier, at + QPoint(60, 0));
        EXPECT_LT(plot.View().first, 4) << "a drag to the right shows earlier fields";
        EXPECT_EQ(plot.View().second - plot.View().first, 5) << "at the same zoom";
        EXPECT_EQ(menu(), nullptr) << "a drag opens no menu";
    }
    QTest::mousePress(&plot, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(&plot, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->actions().isEmpty());
    menu()->close();
}

// A run that stands still for `still` fields, then moves at 30 + f.
std::shared_ptr<RunModel> StartingRun(test::TempDir& dir, const char* name, int still, int fields) {
    for (int f = 1; f <= fields; ++f) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/data/%.4d.txt", name, f);
        dir.Write(path, MakeLine(f <= still ? 0 : 30 + f, 1, 0, 1, 1, 1, 1) + "\r\n");
    }
    auto model = std::make_shared<RunModel>();
    SurveyRun((dir.Path() / name).string(), nullptr, model.get());
    return model;
}

TEST(ValuePlot, ASecondRunIsDrawnLighterAtItsOffset) {
    test::TempDir dir;
    ValuePlot plot;
    plot.resize(400, 160);
    plot.SetModel(StartingRun(dir, "mine", 4, 40));
    plot.SetComparison(StartingRun(dir, "theirs", 11, 40));
    plot.SetComparisonOffset(-7);  // mine moves at 5, theirs at 12
    plot.SetView(0, 41);
    plot.SetPlayhead(10);
    // Field 10 of mine (speed 40) beside field 17 of theirs (speed 47).
    EXPECT_EQ(plot.LegendText(), QString::fromUtf8("第 10 场 · speed 40 (47)"));
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    int lighter = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lighter += image.pixelColor(x, y) == ValuePlot::ColourOf(0).lighter(170) ? 1 : 0;
    }
    EXPECT_GT(lighter, 20) << "the comparison's line is drawn, lighter";
}

}  // namespace
}  // namespace smartcar

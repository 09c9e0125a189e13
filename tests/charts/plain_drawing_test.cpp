// The chart's fast paths (one marker per pixel, merged band bars, one line point per pixel
// column and turn) against a reference that draws every point of every series the plain
// way, compared pixel for pixel.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <functional>
#include <random>

#include "charts/chart_widget.h"
#include "charts/speed_chart.h"
#include "charts/track_picture.h"

namespace smartcar {
namespace {

// Both pictures start as this grey, and PlainDrawing repaints the plot with it, so the comparison
// holds only while the chart leaves empty plot pixels in the same colour.
const QColor kBackground(240, 240, 240);

// HorizSize and VertSize are half sizes around the centre pixel: 5 and 3 give a marker 11 wide and
// 7 high.
void PlainMarker(QPainter& p, const SeriesLook& look, QPoint c) {
    const int h = look.HorizSize;
    const int v = look.VertSize;
    if (look.Pointer == PointerStyle::Rectangle && !look.PointerOutline) {
        p.fillRect(QRect(c.x() - h, c.y() - v, 2 * h + 1, 2 * v + 1), look.Color);
        return;
    }
    p.setPen(look.PointerOutline ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    p.setBrush(look.Color);
    if (look.Pointer == PointerStyle::Rectangle) {
        // A one-pixel pen makes drawRect cover one column and one row more than the rectangle's
        // size. So 2h here fills as many pixels as the 2h + 1 of the fillRect above: with h = 2,
        // columns c - 2 to c + 2.
        p.drawRect(QRect(c.x() - h, c.y() - v, 2 * h, 2 * v));
    } else {
        p.drawEllipse(QRect(c.x() - h, c.y() - v, 2 * h, 2 * v));
    }
}

// The label shows the point's x and stands on the point: with the pen, the box's bottom edge falls
// on row at.y(). It hides the upper part of a marker drawn earlier and leaves the rows below
// at.y() visible.
void PlainMark(QPainter& p, QPoint at, double x) {
    const QString text = FormatAxisNumber(x);
    const QFontMetrics fm = p.fontMetrics();
    const int w = fm.horizontalAdvance(text) + 4;
    const int h = fm.height() + 2;
    const QRect box(at.x() - w / 2, at.y() - h, w, h);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 128));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, text);
}

QImage ChartDrawing(ChartWidget& chart) {
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    chart.Render(painter);
    return image;
}

// The chart's own frame, title and axes, then every point drawn one by one.
QImage PlainDrawing(ChartWidget& chart) {
    // Marks are switched off while the chart draws its frame, because they may stick out of the
    // plot, where the repainting below would not remove them. The flags are put back before the
    // loop over the series reads them.
    std::vector<bool> marks;
    for (const auto& s : chart.AllSeries()) {
        marks.push_back(s->Look.MarksVisible);
        s->Look.MarksVisible = false;
    }
    QImage image = ChartDrawing(chart);
    for (std::size_t i = 0; i < marks.size(); ++i)
        chart.AllSeries()[i]->Look.MarksVisible = marks[i];

    // Read after the chart has been drawn, since an automatic axis takes its range at drawing and
    // PixelOf must map with that same range.
    const QRect plot = chart.PlotArea();
    QPainter p(&image);
    // Wipes what the fast paths drew inside the plot. The frame goes with it and is drawn again,
    // one pixel smaller each way, because the pen adds that pixel back and the line must lie on
    // the plot's outermost pixels.
    p.fillRect(plot, kBackground);
    p.setPen(Qt::black);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    // Decides by value, both ends included, not by pixel. On an axis of 0 to 130 a point at 130
    // gets its marker and one at 130.2 does not, even where both round to the same pixel.
    const auto inside = [&chart](const ChartPoint& pt) {
        return pt.x >= chart.BottomAxis.Minimum() && pt.x <= chart.BottomAxis.Maximum() &&
               pt.y >= chart.LeftAxis.Minimum() && pt.y <= chart.LeftAxis.Maximum();
    };
    for (const auto& s : chart.AllSeries()) {
        const auto& points = s->Points();
        p.setClipRect(plot);
        if (s->Kind() == SeriesKind::Line && s->Look.LineVisible) {
            p.setPen(QPen(s->Look.Color, 1));
            // Segments are not filtered by inside(): one with an end outside can still cross the
            // plot, and the clip cuts it there. Starting at 1 means that a lone point draws no
            // line.
            for (std::size_t i = 1; i < points.size(); ++i) {
                p.drawLine(chart.PixelOf(points[i - 1].x, points[i - 1].y),
                           chart.PixelOf(points[i].x, points[i].y));
            }
        }
        if (s->Look.Pointer != PointerStyle::None) {
            for (const ChartPoint& pt : points) {
                if (inside(pt))
                    PlainMarker(p, s->Look, chart.PixelOf(pt.x, pt.y));
            }
        }
        // Marks are drawn unclipped, since the label of a point on the top edge lies wholly above
        // it. They come after all of the series' lines and markers, so they cover both.
        p.setClipping(false);
        if (s->Kind() == SeriesKind::Line && s->Look.MarksVisible) {
            for (const ChartPoint& pt : points) {
                if (inside(pt))
                    PlainMark(p, chart.PixelOf(pt.x, pt.y), pt.x);
            }
        }
    }
    return image;
}

int DifferingPixels(const QImage& a, const QImage& b, QPoint& firstAt) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The count goes up only where the pixels differ, so firstAt is set once, at the first
            // difference in row order, and stays as it was when the images match. The loops run
            // over a's size, so b must be at least as large.
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                firstAt = {x, y};
        }
    }
    return differing;
}

// The looks of the window's own series: the speed trace (an outlined 5 x 5 marker on a red
// line), the track bands (filled 11 x 7, no outline, no line) and the centre markers
// (outlined red circles).
SeriesLook SpeedLook() {
    // The look is copied out of a real chart, so the tests follow any change to it. The window is
    // declared first and so destroyed last; the buttons leave it before that, and it does not
    // delete objects that live on the stack.
    QWidget window;
    QRadioButton history(&window);
    QRadioButton realTime(&window);
    return SpeedChart(&window, &history, &realTime).Series1->Look;
}

SeriesLook BandLook() {
    QWidget window;
    return TrackPicture(&window).Series2->Look;
}

SeriesLook CircleLook() {
    QWidget window;
    return TrackPicture(&window).Series5->Look;
}

SeriesLook LineLook(QColor colour) {
    SeriesLook look;
    look.Color = colour;
    return look;
}

// fill gets an empty chart and a freshly seeded generator, and adds the series in the order they
// are to be drawn.
struct Case {
    const char* what;
    Axis bottom;
    Axis left;
    std::function<void(ChartWidget&, std::mt19937&)> fill;
};

TEST(PlainDrawing, TheFastPathsDrawExactlyWhatEveryPointDrawnInTurnDraws) {
    const Case cases[] = {
        {"outlined markers overlapping", Axis(0, 20, false), Axis(0, 100, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& s = c.AddSeries(SeriesKind::Line, SpeedLook());
             // The points are 0.1 apart on a range of 20, at most 4.3 pixels even if the plot took
             // all 864 columns. Five-pixel markers therefore overlap, and the order of drawing
             // shows in their outlines.
             for (int i = 0; i <= 200; ++i)
                 s.Add(i * 0.1, std::uniform_real_distribution<>(20, 80)(r));
         }},
        {"one pixel hit by different values", Axis(0, 100, false), Axis(0, 100, false),
         [](ChartWidget& c, std::mt19937&) {
             Series& s = c.AddSeries(SeriesKind::Line, SpeedLook());
             // 10.0 to 10.03 span less than a third of a pixel, yet stay different x values. 10.03
             // is added after 11.0 but must be drawn before it.
             for (double x : {10.0, 10.01, 10.02, 11.0, 10.03})
                 for (double y : {50.0, 50.05, 70.0, 50.1})
                     s.Add(x, y);
             Series& p = c.AddSeries(SeriesKind::Point, CircleLook());
             for (double x : {30.0, 31.0, 30.02, 29.5, 30.01})
                 p.Add(x, 40 + x / 10);
         }},
        {"points on and beyond the plot's edges", Axis(0, 130, false), Axis(0, 130, false),
         [](ChartWidget& c, std::mt19937&) {
             // Values such as -0.3 and 130.2 in y lie less than a pixel outside, so rounding alone
             // could put them on the edge. They must get no marker, while their line segments
             // still count.
             Series& s = c.AddSeries(SeriesKind::Line, SpeedLook());
             for (double x : {-0.4, 0.0, 0.2, 65.0, 129.8, 130.0, 130.3})
                 for (double y : {-0.3, 0.0, 130.0, 130.2, 60.0})
                     s.Add(x, y);
             Series& p = c.AddSeries(SeriesKind::Point, CircleLook());
             for (double x : {0.0, 130.0, -1.0, 131.0})
                 for (double y : {0.0, 130.0})
                     p.Add(x, y);
         }},
        {"a zoomed view with neighbours far outside", Axis(1000000, 1000000.5, false),
         Axis(40, 41, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& s = c.AddSeries(SeriesKind::Line, SpeedLook());
             // The view is half a unit wide, so about 11 of these 400 points fall within its x
             // range, and y also leaves the range of 40 to 41. Most segments lie outside or cross
             // an edge.
             for (int i = 0; i < 400; ++i)
                 s.Add(999990 + i * 0.05, std::uniform_real_distribution<>(39, 42)(r));
             // Two million plot widths to the right, which puts very large pixel coordinates
             // through the mapping and the clipping.
             s.Add(2000000, 40.5);
             Series& b = c.AddSeries(SeriesKind::Point, BandLook());
             b.AddRun(1000000.1, 0.01, 40.5, 20);
         }},
        {"several x values in one pixel column", Axis(0, 100, false), Axis(0, 100, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& s = c.AddSeries(SeriesKind::Line, LineLook(QColor(0, 128, 0)));
             // Thirty points per unit put on average more than three in a pixel column at 864 wide
             // and about ten at 301. The fast path has to leave the same column filled as all the
             // segments together.
             for (int i = 0; i < 3000; ++i)
                 s.Add(i / 30.0, std::uniform_real_distribution<>(0, 100)(r));
             Series& t = c.AddSeries(SeriesKind::Line, SpeedLook());
             for (int i = 0; i < 500; ++i)
                 t.Add(50 + i / 50.0, std::uniform_real_distribution<>(20, 60)(r));
         }},
        {"equal x", Axis(0, 70, false), Axis(0, 130, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& set = c.AddSeries(SeriesKind::Line, LineLook(QColor(0, 128, 0)));
             // Two points go to the ends of the axis in each round and one moves along, so x keeps
             // jumping back. Once ordered, the line runs up and down at x = 0 through 30 values,
             // crosses 10 to 39 and does the same at 70.
             for (int step = 0; step < 30; ++step) {
                 const double s = std::uniform_int_distribution<>(40, 70)(r);
                 set.Add(0, s);
                 set.Add(70, s);
                 set.Add(step + 10, s);
             }
             Series& v = c.AddSeries(SeriesKind::Line, SpeedLook());
             for (int f : {5, 6, 7, 8, 3, 4, 5, 6, 7, 8, 9})
                 v.Add(f, f * 7);
         }},
        {"points repeated at one x, alone and alternating, passes broken off", Axis(0, 30, false),
         Axis(0, 130, false),
         [](ChartWidget& c, std::mt19937& r) {
             SeriesLook look = SpeedLook();
             look.MarksVisible = true;
             Series& s = c.AddSeries(SeriesKind::Line, look);
             // Seven x and three y values give 21 possible points for 60 adds, so repeats are
             // certain.
             for (int i = 0; i < 60; ++i) {
                 s.Add(std::uniform_int_distribution<>(0, 6)(r) * 4,
                       std::uniform_int_distribution<>(0, 2)(r) * 40 + 10);
             }
             Series& centre = c.AddSeries(SeriesKind::Line, LineLook(QColor(0, 128, 64)));
             for (int i = 0; i < 20; ++i) {
                 centre.Add(15, 0);
                 centre.Add(15, 130);
             }
             // This starts another pass of the 0 and 130 alternation and the next point breaks it,
             // so the line must leave x = 15 from y = 60.
             centre.Add(15, 0);
             centre.Add(15, 60);
             centre.Add(22, 60);
             centre.Add(22, 100);
             centre.Add(22, 60);  // the line leaves x = 22 from here, half a pass on
             centre.Add(29, 10);
         }},
        {"outlined circles overlapping, added out of order", Axis(-900, 900, false),
         Axis(0, 50, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& p = c.AddSeries(SeriesKind::Point, CircleLook());
             // Rows are less than five pixels apart, so the circles overlap. They must be drawn in
             // ascending x, not in the order of the rows.
             for (int row = 0; row < 50; ++row)
                 p.Add(std::uniform_int_distribution<>(-20, 20)(r), row);
         }},
        {"track bands, dense and sparse runs", Axis(-900, 900, false), Axis(0, 50, false),
         [](ChartWidget& c, std::mt19937& r) {
             Series& b = c.AddSeries(SeriesKind::Point, BandLook());
             for (int row = 0; row < 50; ++row) {
                 const double centre = std::uniform_int_distribution<>(-800, 800)(r);
                 const auto width =
                     static_cast<std::size_t>(std::uniform_int_distribution<>(0, 300)(r));
                 // The runs go outwards from the centre, the left one with falling x. At less than
                 // half a pixel per unit, neighbouring points share columns and can merge into one
                 // bar. width + 1 keeps a run from being empty, and a centre near 800 can push it
                 // past the axis end at 900.
                 b.AddRun(centre + 5, 1, row, width + 1);
                 b.AddRun(centre - 5, -1, row, width + 1);
                 b.Add(centre, row);
             }
             b.AddRun(-890, 37, 10.5, 40);  // points many pixels apart
             c.AddSeries(SeriesKind::Point, CircleLook()).Add(100, 25);
         }},
        {"marks, equal x and one pixel", Axis(0, 30, false), Axis(0, 130, false),
         [](ChartWidget& c, std::mt19937&) {
             SeriesLook look = SpeedLook();
             look.MarksVisible = true;
             Series& s = c.AddSeries(SeriesKind::Line, look);
             // 3.0 and 3.01 lie within a third of a pixel but have different labels, while the
             // repeated 3.0 and 12.0 have equal ones.
             for (double x : {3.0, 3.0, 3.01, 12.0, 12.0, 20.0})
                 s.Add(x, 50 + x);
             s.Add(25, 130);
         }},
        {"an automatic axis leaving room for the end markers", Axis(0, 25, true),
         Axis(0, 130, false),
         [](ChartWidget& c, std::mt19937& r) {
             SeriesLook look = SpeedLook();
             look.InflateMargins = true;
             Series& s = c.AddSeries(SeriesKind::Line, look);
             for (int f = 1; f <= 80; ++f)
                 s.Add(f, std::uniform_real_distribution<>(30, 70)(r));
         }},
    };
    for (const Case& test : cases) {
        for (const QSize size : {QSize(864, 145), QSize(301, 211)}) {
            ChartWidget chart(QStringLiteral("t"), 3, 4, test.bottom, test.left);
            chart.resize(size);
            // Seeded anew for each size, so both sizes get the same points and a failure can be
            // repeated.
            std::mt19937 random(7);
            test.fill(chart, random);
            const QImage fast = ChartDrawing(chart);
            const QImage plain = PlainDrawing(chart);
            QPoint at;
            // The comparison runs before the message is put together, so at already holds the
            // first difference when it is printed.
            EXPECT_EQ(DifferingPixels(fast, plain, at), 0)
                << test.what << " at " << size.width() << " x " << size.height() << ", first at "
                << at.x() << "," << at.y();
        }
    }
}

TEST(PlainDrawing, TheSpeedMarkerIsFiveByFivePixelsOutlineIncluded) {
    ChartWidget chart(QStringLiteral("t"), 3, 4, Axis(0, 100, false), Axis(0, 100, false));
    chart.resize(400, 200);
    chart.AddSeries(SeriesKind::Line, SpeedLook()).Add(50, 50);
    const QImage image = ChartDrawing(chart);
    const QPoint c = chart.PixelOf(50, 50);
    int width = 0;
    int height = 0;
    // Looks six pixels each way although the marker reaches two, so a marker that is too large
    // fails as well.
    for (int d = -6; d <= 6; ++d) {
        width += image.pixelColor(c.x() + d, c.y()) != kBackground ? 1 : 0;
        height += image.pixelColor(c.x(), c.y() + d) != kBackground ? 1 : 0;
    }
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(image.pixelColor(c), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(c.x() - 2, c.y() - 2), QColor(0, 0, 0));
}

TEST(PlainDrawing, TheEndsOfTheRangesLieOnTheFrame) {
    ChartWidget chart(QStringLiteral("t"), 3, 4, Axis(0, 25, false), Axis(0, 130, false));
    chart.resize(864, 145);
    const QRect plot = chart.PlotArea();
    // The last value falls on the last pixel inside the plot, as QRect's bottomRight() is
    // inclusive, and y grows upwards.
    EXPECT_EQ(chart.PixelOf(0, 130), plot.topLeft());
    EXPECT_EQ(chart.PixelOf(25, 0), plot.bottomRight());
    // A speed of 130 keeps its marker and its mark.
    SeriesLook look = SpeedLook();
    look.MarksVisible = true;
    chart.AddSeries(SeriesKind::Line, look).Add(12, 130);
    const QImage image = ChartDrawing(chart);
    const QPoint top = chart.PixelOf(12, 130);
    EXPECT_EQ(image.pixelColor(top.x(), top.y() + 1), QColor(255, 0, 0)) << "marker";
    // Three pixels up is above the plot and beyond the marker's reach of two, so this colour can
    // only come from an unclipped mark.
    EXPECT_EQ(image.pixelColor(top.x() + 1, top.y() - 3), QColor(255, 255, 128)) << "mark";
}

}  // namespace
}  // namespace smartcar

#include "overview/field_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "overview/field_ruler.h"
#include "overview/run_strip.h"
#include "overview/value_plot.h"
#include "support/made_up_run.h"

namespace smartcar {
namespace {

struct Heard {
    std::vector<FieldView::Change> changes;
    explicit Heard(FieldView& view) {
        QObject::connect(&view, &FieldView::Changed,
                         [this](const FieldView::Change& c) { changes.push_back(c); });
    }
    unsigned Parts() const {
        unsigned parts = 0;
        for (const auto& c : changes)
            parts |= c.parts;
        return parts;
    }
};

// Each change is said once, with what changed and where a playhead moved from; setting what
// is already there says nothing, so views repaint only for a real change.
TEST(FieldView, SaysWhatChangedOnceAndNothingForTheSame) {
    FieldView view;
    Heard heard(view);
    view.SetDataHead(40);
    view.SetDataHead(41);
    view.SetPictureHead(7);
    ASSERT_EQ(heard.changes.size(), 3u);
    EXPECT_EQ(heard.changes[1].parts, unsigned{FieldView::DataHeadPart});
    EXPECT_EQ(heard.changes[1].dataHeadBefore, 40);
    EXPECT_EQ(heard.changes[2].pictureHeadBefore, 0);
    heard.changes.clear();

    view.SetDataHead(41);
    view.SetSelection(30, 20);
    view.SetSelection(20, 30);
    EXPECT_EQ(view.Selection(), (std::pair<std::int32_t, std::int32_t>(20, 30)));
    view.SetCursorA(5);
    view.SetCursorA(5);
    view.SetComparisonOffset(-100);
    view.SetComparisonOffset(-100);
    FieldAxis span;
    span.SetRun(std::pair{1, 1000});
    span.SetView(100, 200);
    view.SetSpan(span);
    view.SetSpan(span);
    ASSERT_EQ(heard.changes.size(), 4u);
    EXPECT_EQ(heard.Parts(), unsigned{FieldView::SelectionPart | FieldView::CursorsPart |
                                      FieldView::OffsetPart | FieldView::SpanPart});

    // A run opened anew: whole, nothing chosen; the players' heads and the comparison's
    // offset stay.
    heard.changes.clear();
    view.Reset();
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_EQ(heard.changes[0].parts,
              unsigned{FieldView::SpanPart | FieldView::SelectionPart | FieldView::CursorsPart});
    EXPECT_TRUE(view.ShowsWholeRun());
    EXPECT_FALSE(view.Selection() || view.CursorA());
    EXPECT_EQ(view.DataHead(), 41);
    EXPECT_EQ(view.ComparisonOffset(), -100);
}

// A strip and a plot 900 pixels wide sharing one view, over a run of fields 1 .. n.
struct SharedView {
    explicit SharedView(int n) {
        std::vector<std::int32_t> fields;
        for (int f = 1; f <= n; ++f)
            fields.push_back(f);
        model = test::MadeUpRun(fields, fields,
                                [](std::int32_t f) { return test::SpeedAndSum(f % 90, f); });
        strip.SetFieldView(&view);
        plot.SetFieldView(&view);
        strip.resize(900, 220);
        plot.resize(900, 200);
        strip.SetModel(model);
        plot.SetModel(model);
    }
    std::shared_ptr<RunModel> model;
    FieldView view;
    RunStrip strip;
    ValuePlot plot;
};

// The strip, a plot and their rulers sharing a view agree on the field under every pixel
// column at three zooms, and a zoom, a playhead, a cursor or a range set through one is
// what the others show.
TEST(FieldView, TheStripAPlotAndTheRulerAgreeOnEveryColumn) {
    SharedView shared(3000);
    auto& [model, view, strip, plot] = shared;
    const QRect area = plot.PlotRect();
    const QFontMetrics metrics(plot.font());
    for (const auto& [from, to] : {std::pair{0.0, 0.0}, {1500.0, 1601.0}, {1500.0, 1512.0}}) {
        if (from == to) {
            strip.ShowWholeRun();
        } else {
            plot.SetView(from, to);
        }
        EXPECT_EQ(strip.View(), plot.View());
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(strip.FieldAtX(x), plot.FieldAtX(x)) << "x " << x << " view " << from;
        FieldAxis axis = view.Axis();
        axis.SetRun(model->Ends());
        // Where a field is a pixel or more wide, a number stands on its own field; over the
        // whole run a column holds several, and the number is at its field's middle.
        const bool wide = axis.View().second - axis.View().first <= area.width();
        for (const FieldTick& tick : FieldTicks(axis, area.left(), area.width(), metrics).ticks) {
            EXPECT_EQ(tick.x, plot.XOfField(tick.field + 0.5));
            if (wide) {
                EXPECT_EQ(strip.FieldAtX(tick.x), tick.field) << "view " << from;
            }
        }
    }
    strip.SetDataPlayhead(1505);
    EXPECT_EQ(plot.Playhead(), 1505);
    EXPECT_NE(plot.LegendText().indexOf(QString::fromUtf8("第 1505 场")), -1);
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::ControlModifier,
                      QPoint(plot.XOfField(1502.5), area.center().y()));
    EXPECT_EQ(view.CursorA(), 1502);
    ValuePlot second;
    second.SetFieldView(&view);
    second.SetModel(model);
    EXPECT_TRUE(second.CursorText().startsWith(QString::fromUtf8("A 第 1502 场")));
    strip.SetSelection(1503, 1508);
    EXPECT_EQ(view.Selection(), (std::pair<std::int32_t, std::int32_t>(1503, 1508)));
}

// A double click as the window system sends it: press, release, press, double click,
// release, the second press close after the first.
template <class View>
void DoubleClick(View& view, QPoint at) {
    static std::uint64_t time = 1000000;
    time += 10000;
    const QPointF global = view.mapToGlobal(QPointF(at));
    const auto send = [&](QEvent::Type type, std::uint64_t when, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
        event.setTimestamp(when);
        QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, time, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, time + 60, Qt::NoButton);
    send(QEvent::MouseButtonPress, time + 150, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, time + 150, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, time + 210, Qt::NoButton);
}

// A double click fits the view (the strip: the whole run; a plot: its values) and leaves
// the playhead where it stood, though each of its presses went to the field under it at
// once; a single click still goes there.
TEST(FieldView, ADoubleClickFitsTheViewWithoutMovingThePlayhead) {
    SharedView shared(300);
    auto& [model, view, strip, plot] = shared;
    // The window's part: a field chosen is the one the playhead goes to.
    QObject::connect(&strip, &RunStrip::FieldChosen, &view, &FieldView::SetDataHead);
    QObject::connect(&plot, &ValuePlot::FieldChosen, &view, &FieldView::SetDataHead);
    view.SetDataHead(120);
    plot.SetView(100, 200);
    const int y = strip.LaneRect(RunStrip::Lane::Speed).center().y();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.XOfField(150.5), y));
    EXPECT_EQ(view.DataHead(), 150) << "a click goes to its field";
    DoubleClick(strip, QPoint(strip.XOfField(170.5), y));
    EXPECT_EQ(view.DataHead(), 150);
    EXPECT_TRUE(view.ShowsWholeRun());

    plot.SetView(100, 200);
    plot.ZoomValues(0, 40, 2);
    ASSERT_FALSE(plot.Fitted(0));
    DoubleClick(plot, QPoint(plot.XOfField(130.5), plot.PlotRect().center().y()));
    EXPECT_EQ(view.DataHead(), 150);
    EXPECT_TRUE(plot.Fitted(0));
}

}  // namespace
}  // namespace smartcar

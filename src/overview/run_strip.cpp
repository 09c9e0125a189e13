/*
 * Draws a run as stacked lanes over one field axis and turns mouse, wheel and key input into view
 * changes or signals that name a field. Span, playheads, selection and offset live in the
 * FieldView: the setters write there, and ViewChangedBy answers its signal with repaints and the
 * strip's own signals. Painting goes from Axis to one summary per pixel column, kept until the
 * model, span or width changes or ModelGrew drops it. A click only emits the chosen field; the
 * head moves once the view is told. ModelGrew has to follow a change in the model's contents,
 * since it renews the whole-run ends, the columns and the differences.
 */
#include "run_strip.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "controls/picture_menu.h"
#include "controls/utf8.h"
#include "field_ruler.h"
#include "images/picture_file.h"
#include "records/drive_path.h"
#include "records/record_file.h"
#include "strip_columns.h"
#include "strip_differences.h"
#include "svg_file.h"
#include "wheel_steps.h"

namespace smartcar {

namespace {

// Sizes in pixels. The labels stand in the column left of the plot; LaneRect adds up the fixed
// heights and gives the two value lanes what is left.
constexpr int kLabelWidth = 58;
constexpr int kStateLane = 12;
constexpr int kThumbHeight = 36;
constexpr int kGap = 3;
const QColor kDiffers(220, 40, 120);

// Pending breaks out to the pale grey below. With no default label, a compiler's switch warning
// can point out a state added later.
QColor RecordColour(RecordState state) {
    switch (state) {
        case RecordState::Decoded:
            return {96, 176, 96};
        case RecordState::RowsOutOfRange:
            return {232, 168, 40};
        case RecordState::Failing:
            return {214, 40, 40};
        case RecordState::Missing:
            return {150, 150, 150};
        case RecordState::Pending:
            break;
    }
    return {232, 232, 232};
}

QColor PictureColour(PictureState state) {
    switch (state) {
        case PictureState::Present:
            return {80, 130, 200};
        case PictureState::Refused:
            return {214, 40, 40};
        case PictureState::Missing:
            return {150, 150, 150};
        case PictureState::Pending:
            break;
    }
    return {232, 232, 232};
}

const QColor kSpan(255, 240, 170);
const QColor kDataHead(220, 0, 0);
const QColor kPictureHead(0, 90, 220);
const QColor kSpeed(255, 0, 0);
const QColor kSetpoint(0, 128, 0);
const QColor kSum(40, 40, 40);
const QColor kBookmark(255, 140, 0);

// The strip as screen readers see it: a slider whose value is the data playhead.
class StripAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit StripAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}
    // The cast matters: the value interface is the second base and lies at another address than
    // this, so returning a plain this as void* would hand Qt the wrong object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(Strip()->DataPlayhead());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Strip()->DataPlayhead(); }
    // Asks for the field by the same signal a click ends in; the value read back changes only when
    // the head has been moved.
    void setCurrentValue(const QVariant& value) override {
        emit Strip()->FieldChosen(value.toInt());
    }
    // Both bounds fall back to 0 when there is no model or its ends are not known.
    QVariant maximumValue() const override {
        const RunModel* m = Strip()->Model();
        const auto ends = m != nullptr ? m->Ends() : std::nullopt;
        return ends ? ends->second : 0;
    }
    QVariant minimumValue() const override {
        const RunModel* m = Strip()->Model();
        const auto ends = m != nullptr ? m->Ends() : std::nullopt;
        return ends ? ends->first : 0;
    }
    QVariant minimumStepSize() const override { return 1; }

  private:
    RunStrip* Strip() const { return static_cast<RunStrip*>(widget()); }
};

// Qt offers the factory class names, and nullptr lets it go on looking elsewhere. The name carries
// the namespace because that is how the meta-object spells it, so renaming either one means
// changing this string.
QAccessibleInterface* StripAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("smartcar::RunStrip") && object->isWidgetType())
        return new StripAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

// The strip starts with a FieldView of its own, so view_ can be read everywhere without a null
// test; SetFieldView may put a shared one in its place. The thumbnails are asked for at 48 by 36
// pixels.
RunStrip::RunStrip(QWidget* parent)
    : QWidget(parent),
      thumbnails_(new Thumbnails(QSize(kThumbHeight * 4 / 3, kThumbHeight), this)) {
    connect(thumbnails_, &Thumbnails::Ready, this, qOverload<>(&QWidget::update));
    SetFieldView(new FieldView(this));
    // A function static runs once per process, so a second strip does not install the factory
    // again. The comma gives the initialiser a value, as installFactory returns none.
    static const bool factory = (QAccessible::installFactory(StripAccessibleFactory), true);
    (void)factory;
    setObjectName(QStringLiteral("RunStrip"));
    setAccessibleName(Utf8("运行全程"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // It paints every pixel: its dock and the window beneath need not paint for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The span in words for a screen reader, as the ruler shows it.
    connect(this, &RunStrip::ViewChanged, this,
            [this] { setAccessibleDescription(FieldSpanText(Axis())); });
}

// Drops what was derived from the old model before anything can paint from it. SIZE_MAX as the
// shown size means that no growth has been reported yet, and Axis then reads the model's ends
// directly. The columns are marked stale as well because their key compares a model by address,
// and a later model may be allocated where a freed one was.
void RunStrip::SetModel(std::shared_ptr<const RunModel> model, bool keepView) {
    model_ = std::move(model);
    blocks_ = {};
    columnsValid_ = false;
    shownSize_ = SIZE_MAX;
    shownEnds_.reset();
    thumbnails_->Clear();
    FindDifferences();
    if (!keepView)
        ShowWholeRun();
    update();
}

// The view must not be null. The old connection is cut first, or changes of a view no longer shown
// would still reach this strip. Both signals follow because the new view may hold another span and
// another selection than the old one.
void RunStrip::SetFieldView(FieldView* view) {
    if (view == view_)
        return;
    disconnect(viewChanges_);
    view_ = view;
    viewChanges_ = connect(view_, &FieldView::Changed, this, &RunStrip::ViewChangedBy);
    FindDifferences();
    update();
    emit ViewChanged();
    emit SelectionChanged();
}

// Sorts a change into the cheapest repaint that covers it: a moved head touches a few columns,
// while a span, selection or offset change repaints the whole strip. A change of cursors alone
// repaints nothing, as the strip draws none. The differences depend on the offset and are found
// again before the paint that shows them.
void RunStrip::ViewChangedBy(const FieldView::Change& change) {
    if (change.Has(FieldView::OffsetPart))
        FindDifferences();
    if (change.parts & (FieldView::SpanPart | FieldView::SelectionPart | FieldView::OffsetPart))
        update();
    if (change.Has(FieldView::DataHeadPart)) {
        UpdateHeadMove(change.dataHeadBefore, view_->DataHead());
        UpdateAccessibleValue();
    }
    if (change.Has(FieldView::PictureHeadPart))
        UpdateHeadMove(change.pictureHeadBefore, view_->PictureHead());
    if (change.Has(FieldView::SpanPart))
        emit ViewChanged();
    if (change.Has(FieldView::SelectionPart))
        emit SelectionChanged();
}

void RunStrip::ShowWholeRun() {
    view_->ShowWholeRun();
}

FieldAxis RunStrip::Axis() const {
    // The run as far as it is known: a survey that goes on widens it; files that went away
    // narrow it. The whole run is drawn as it was at the last growth; a view chosen within
    // it may already reach a field that landed since (follow mode keeps the newest in view).
    FieldAxis axis = view_->Axis();
    // If the ends were 0 and 999 at the last ModelGrew, the whole-run view stays at [0, 1000) when
    // field 1000 lands, until the next ModelGrew. A chosen view is clamped to the ends as they are
    // now.
    if (axis.ShowsWholeRun() && shownSize_ != SIZE_MAX) {
        axis.SetRun(shownEnds_);
    } else {
        axis.SetRun(model_ != nullptr ? model_->Ends() : std::nullopt);
    }
    return axis;
}

std::pair<double, double> RunStrip::View() const {
    return Axis().View();
}

// The span is clamped on a copy that knows the run's ends, then handed to the shared view. The
// repaint and ViewChanged come back through ViewChangedBy, so nothing is updated here.
void RunStrip::SetView(double from, double to) {
    FieldAxis axis = Axis();
    axis.SetView(from, to);
    view_->SetSpan(axis);
}

void RunStrip::SetDataPlayhead(std::int32_t field) {
    view_->SetDataHead(field);
}

void RunStrip::SetPicturePlayhead(std::int32_t field) {
    view_->SetPictureHead(field);
}

void RunStrip::UpdateHeadMove(std::int32_t from, std::int32_t to) {
    // Only the columns the head leaves and lands on: a show at 5 ms moves it 200 times a
    // second, and on a long run mostly within one column.
    const QRect plot = Plot();
    const int before = XOfField(from + 0.5), after = XOfField(to + 0.5);
    if (before == after)
        return;
    // The head's pen is 2 pixels wide and centred on x, so x - 2 to x + 2 covers it whole. Both
    // places are needed: one to wipe the old line, one to draw the new.
    for (const int x : {before, after}) {
        if (x >= plot.left() - 2 && x <= plot.right() + 2)
            update(QRect(x - 2, plot.top() - 2, 5, plot.height() + 4));  // the pen's caps
    }
}

// A count of 0 or less means no span, and the paint then skips it.
void RunStrip::SetPlaySpan(std::int32_t first, std::int64_t count) {
    if (first != spanFirst_ || count != spanCount_) {
        spanFirst_ = first;
        spanCount_ = count;
        update();
    }
}

void RunStrip::SetSelection(std::int32_t first, std::int32_t last) {
    view_->SetSelection(first, last);
}

// Also ends a Shift+drag still going on; otherwise the next mouse move would select again from the
// old anchor.
void RunStrip::ClearSelection() {
    selectFrom_.reset();
    view_->ClearSelection();
}

// The paint and the tooltip find bookmarks by binary search, which needs them ordered by field.
// The stable sort keeps several notes on one field in the order they were given.
void RunStrip::SetBookmarks(std::vector<Bookmark> bookmarks) {
    bookmarks_ = std::move(bookmarks);
    std::stable_sort(bookmarks_.begin(), bookmarks_.end(),
                     [](const Bookmark& a, const Bookmark& b) { return a.field < b.field; });
    update();
}

void RunStrip::SetSetpoint(std::int32_t speed) {
    if (speed != setpoint_) {
        setpoint_ = speed;
        update();
    }
}

// Width and height are at least 1, so code that divides by the plot's width needs no test of its
// own. A strip 662 pixels wide has 600 columns: 58 go to the labels and 4 to the right margin.
QRect RunStrip::Plot() const {
    // The lanes above, the field ruler below them.
    const int ruler = FieldRulerHeight(fontMetrics());
    return QRect(kLabelWidth, 2, std::max(1, width() - kLabelWidth - 4),
                 std::max(1, height() - 4 - ruler));
}

// Stacks the lanes from the top; a comparison adds two state lanes and pushes the rest down. For a
// plot 172 high without one, the fixed part is 2 * 12 + 36 + 4 * 3 = 72, so speed and sum get 50
// each; with one it is 102 and they get 35. The two comparison lanes are empty rectangles while
// there is no comparison, so no point hits them.
QRect RunStrip::LaneRect(Lane lane) const {
    const QRect plot = Plot();
    const int states = comparison_ != nullptr ? 4 : 2;
    const int fixed = states * kStateLane + kThumbHeight + (states + 2) * kGap;
    const int valueHeight = std::max(8, (plot.height() - fixed) / 2);
    const int thumbsTop = plot.top() + states * (kStateLane + kGap);
    int top = plot.top();
    int h = kStateLane;
    switch (lane) {
        case Lane::Records:
            break;
        case Lane::Pictures:
            top += kStateLane + kGap;
            break;
        case Lane::Comparison:
            if (comparison_ == nullptr)
                return {};
            top += 2 * (kStateLane + kGap);
            break;
        case Lane::Differences:
            if (comparison_ == nullptr)
                return {};
            top += 3 * (kStateLane + kGap);
            break;
        case Lane::Thumbnails:
            top = thumbsTop;
            h = kThumbHeight;
            break;
        case Lane::Speed:
            top = thumbsTop + kThumbHeight + kGap;
            h = valueHeight;
            break;
        case Lane::Sum:
            top = thumbsTop + kThumbHeight + kGap + valueHeight + kGap;
            h = valueHeight;
            break;
    }
    return QRect(plot.left(), top, plot.width(), h);
}

// Call it after fields were added, read or removed. The columns and differences are renewed even
// when size and ends stay the same, since a field's state may have changed in place. Without a
// model the shown size goes back to SIZE_MAX, the mark for nothing reported.
void RunStrip::ModelGrew() {
    columnsValid_ = false;
    FindDifferences();
    const std::size_t size = model_ != nullptr ? model_->Size() : SIZE_MAX;
    const auto ends = model_ != nullptr ? model_->Ends(size) : std::nullopt;
    // Grown, or narrowed by files that went away.
    const bool moved = size != shownSize_ || ends != shownEnds_;
    shownSize_ = size;
    shownEnds_ = ends;
    update();
    // Only the whole-run view takes its span from the remembered ends, so only then is a new span
    // announced here.
    if (moved && view_->ShowsWholeRun())
        emit ViewChanged();
}

void RunStrip::KeepInView(std::int32_t field) {
    if (view_->ShowsWholeRun())
        return;
    const auto [from, to] = Axis().Holding(field);
    // FieldView compares the run's ends as well as the span, so storing an unchanged span after a
    // growth would count as a change. This test keeps a field already in view from causing one.
    if (std::pair(from, to) != View())
        SetView(from, to);
}

// Passing the same model again keeps its block summaries and only looks for differences anew,
// which serves a comparison that has grown.
void RunStrip::SetComparison(std::shared_ptr<const RunModel> model) {
    if (model != comparison_)
        comparisonBlocks_ = {};
    comparison_ = std::move(model);
    FindDifferences();
    update();
}

// The result depends on both models and the offset, so whatever changes one of them has to call
// this. With either model absent the list stays empty, and the paint and NextProblem then find no
// difference.
void RunStrip::FindDifferences() {
    differences_.clear();
    if (comparison_ != nullptr && model_ != nullptr)
        differences_ = RunDifferences(*model_, *comparison_, view_->ComparisonOffset());
}

std::vector<std::pair<QRect, std::int32_t>> RunStrip::ThumbnailSlots() const {
    const QRect lane = LaneRect(Lane::Thumbnails);
    const int slot = kThumbHeight * 4 / 3 + 2;
    // As many whole slots as fit, spread over the whole lane so the last ends at its edge.
    const int count = std::max(1, lane.width() / slot);
    std::vector<std::pair<QRect, std::int32_t>> places;
    for (int k = 0; k < count; ++k) {
        // Multiplying before dividing spreads the remainder over the slots. A slot needs 50
        // pixels, so a lane of 620 holds 12, with left edges at 0, 51, 103 and so on, and the last
        // one ends exactly at 620. The product is taken in 64 bits.
        const int left = lane.left() + static_cast<int>(std::int64_t{k} * lane.width() / count);
        const int right =
            lane.left() + static_cast<int>(std::int64_t{k + 1} * lane.width() / count);
        const QRect box(left, lane.top(), right - left - 2, lane.height());
        places.emplace_back(box, FieldAtX(box.center().x()));
    }
    return places;
}

// Needs a model; paintEvent calls it only when one with fields is set. A grey box stands for a
// field without a present picture, a bluish one for a picture not made yet. One that failed keeps
// the bluish box and is not asked for again, or each repaint would request it anew.
void RunStrip::PaintThumbnails(QPainter& p) {
    // One picture a slot; what is not made yet is asked for, the middle of the view first,
    // and drawn when it comes.
    std::vector<std::pair<std::int32_t, std::string>> wanted;
    for (const auto& [box, field] : ThumbnailSlots()) {
        const auto i = model_->IndexOf(field);
        if (!i || model_->Picture(*i) != PictureState::Present) {
            p.fillRect(box, QColor(236, 236, 236));
            continue;
        }
        if (const QImage* thumb = thumbnails_->Get(field)) {
            const QSize size = thumb->size();
            p.drawImage(QPoint(box.left() + (box.width() - size.width()) / 2,
                               box.top() + (box.height() - size.height()) / 2),
                        *thumb);
        } else {
            p.fillRect(box, QColor(210, 220, 235));
            if (!thumbnails_->Failed(field))
                wanted.emplace_back(field, ResolveDrivePath(BuildPictureFileName(field)));
        }
    }
    const double middle = (View().first + View().second) / 2;
    // In a view of [0, 100) the middle is 50, so fields 10, 45 and 80 are asked for as 45, 80, 10.
    // At equal distance the left one stays first.
    std::stable_sort(wanted.begin(), wanted.end(), [middle](const auto& a, const auto& b) {
        return std::abs(a.first - middle) < std::abs(b.first - middle);
    });
    if (!wanted.empty())
        thumbnails_->Request(std::move(wanted));
}

std::int32_t RunStrip::FieldAtX(int x) const {
    const QRect plot = Plot();
    return Axis().FieldAtX(x, plot.left(), plot.width());
}

int RunStrip::XOfField(double field) const {
    const QRect plot = Plot();
    return Axis().XOfField(field, plot.left(), plot.width());
}

// Layers are painted from back to front, and their order decides what stays visible: the opaque
// play span lies under the state and value lanes, the translucent selection over them, and the
// flags and playheads on top. The background fills the whole widget first because
// WA_OpaquePaintEvent promises Qt that no pixel is left unpainted.
void RunStrip::paintEvent(QPaintEvent* event) {
    // A playhead's move repaints a few columns: what lies wholly outside them is not drawn.
    const QRect dirty = event->rect();
    QPainter p(this);
    const auto [from, to] = View();
    p.fillRect(rect(), palette().window());
    const QRect plot = Plot();
    p.fillRect(plot, Qt::white);
    const QRect records = LaneRect(Lane::Records);
    const QRect pictures = LaneRect(Lane::Pictures);
    const QRect speed = LaneRect(Lane::Speed);
    const QRect sum = LaneRect(Lane::Sum);
    p.setPen(palette().windowText().color());
    const auto label = [&p, &dirty](const QRect& lane, const QString& text) {
        const QRect box(2, lane.top(), kLabelWidth - 6, lane.height());
        if (box.intersects(dirty))
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    };
    label(records, Utf8("记录"));
    label(pictures, Utf8("图像"));
    if (comparison_ != nullptr) {
        label(LaneRect(Lane::Comparison), Utf8("对比"));
        label(LaneRect(Lane::Differences), Utf8("差异"));
        // A mark for each column holding a field that differs.
        const QRect lane = LaneRect(Lane::Differences);
        for (int i = 0; i < plot.width() && !differences_.empty(); ++i) {
            // A column covers the fields from its own up to the next column's. If the two give 100
            // and 108, it stands for 100 to 107; zoomed in, both may give 20, and the max then
            // makes it the single field 20. In 64 bits, first + 1 cannot overflow.
            const std::int64_t first = FieldAtX(plot.left() + i);
            const std::int64_t end =
                std::max<std::int64_t>(first + 1, FieldAtX(plot.left() + i + 1));
            if (!DifferencesIn(differences_, first, end).empty())
                p.fillRect(QRect(plot.left() + i, lane.top(), 1, lane.height()), kDiffers);
        }
    }
    const QRect thumbs = LaneRect(Lane::Thumbnails);
    label(thumbs, Utf8("缩略图"));
    label(speed, Utf8("速度"));
    label(sum, Utf8("P+B+K"));
    if (spanCount_ > 0) {
        // The right edge is the column before the one where the field after the span begins, so
        // the last field is covered in full. A span outside the view ends up with right below left
        // and is not drawn. Adding as doubles avoids overflow past the 32-bit range.
        const int left = std::max(plot.left(), XOfField(spanFirst_));
        const int right = std::min(
            plot.right(),
            XOfField(static_cast<double>(spanFirst_) + static_cast<double>(spanCount_)) - 1);
        if (right >= left)
            p.fillRect(QRect(QPoint(left, plot.top()), QPoint(right, plot.bottom())), kSpan);
    }
    if (model_ != nullptr && model_->Size() > 0) {
        // A playhead's move leaves the key unchanged, so playback repaints from the stored columns
        // and does not summarise the run again. Changes inside the model do not show in the key;
        // ModelGrew clears columnsValid_ for those.
        const ColumnsKey key{model_.get(), from, to, plot.width()};
        if (!columnsValid_ || !(key == columnsKey_)) {
            blocks_.Refresh(*model_);
            columns_ = SummariseColumns(*model_, from, to, plot.width(), &blocks_);
            columnsKey_ = key;
            columnsValid_ = true;
        }
        const std::vector<ColumnSummary>& columns = columns_;
        // The value lanes scale to what the view shows; speed keeps the chart's 0 .. 130
        // at the least.
        std::int32_t speedHigh = 130, speedLow = 0;
        std::optional<std::int32_t> sumLow, sumHigh;
        for (const ColumnSummary& c : columns) {
            if (c.speedMax)
                speedHigh = std::max(speedHigh, *c.speedMax);
            if (c.speedMin)
                speedLow = std::min(speedLow, *c.speedMin);
            if (c.sumMin) {
                sumLow = sumLow ? std::min(*sumLow, *c.sumMin) : *c.sumMin;
                sumHigh = sumHigh ? std::max(*sumHigh, *c.sumMax) : *c.sumMax;
            }
        }
        // One value throughout would make the scale's height 0 and row would divide by it. Sums
        // that are all 40 are scaled from 39 to 41, which puts them in the middle of the lane.
        if (sumLow && *sumLow == *sumHigh) {
            sumLow = *sumLow - 1;
            sumHigh = *sumHigh + 1;
        }
        // Maps low to the lane's bottom row and high to its top row. In a lane 51 pixels high
        // scaled 0 to 130, the value 65 lies 65 / 130 * 50 = 25 pixels above the bottom. The
        // caller makes sure that high is above low.
        const auto row = [](const QRect& lane, double value, double low, double high) {
            return lane.bottom() - static_cast<int>(std::lround((value - low) / (high - low) *
                                                                (lane.height() - 1)));
        };
        // The state lanes as runs of one colour, the value lanes as one batch of lines each:
        // a paint costs a few calls, not four a column.
        const auto stateLane = [&](const QRect& lane, auto stateOf, auto colourOf) {
            // A start of -1 means that no run is open. A column without fields closes the run and
            // leaves a gap, and the flush after the loop closes one that reaches the right edge.
            // Two green columns and then a red one become two fills, 2 and 1 columns wide.
            int runStart = -1;
            QColor runColour;
            const auto flush = [&](int end) {
                if (runStart >= 0)
                    p.fillRect(
                        QRect(plot.left() + runStart, lane.top(), end - runStart, lane.height()),
                        runColour);
                runStart = -1;
            };
            for (int i = 0; i < plot.width(); ++i) {
                const ColumnSummary& c = columns[static_cast<std::size_t>(i)];
                if (!c.any) {
                    flush(i);
                    continue;
                }
                const QColor colour = colourOf(stateOf(c));
                if (runStart >= 0 && colour == runColour)
                    continue;
                flush(i);
                runStart = i;
                runColour = colour;
            }
            flush(plot.width());
        };
        stateLane(
            records, [](const ColumnSummary& c) { return c.record; }, RecordColour);
        stateLane(
            pictures, [](const ColumnSummary& c) { return c.picture; }, PictureColour);
        if (comparison_ != nullptr && comparison_->Size() > 0) {
            // The second run's columns, its numbers moved by the offset; drawn lighter, as a
            // ghost of the lanes above.
            comparisonBlocks_.Refresh(*comparison_);
            // Their field g is drawn at g + offset, so the span to read is the view moved back by
            // the offset: a view of [100, 200) with an offset of 30 reads their fields from 70 to
            // 170, and both runs line up column by column.
            const double shift = static_cast<double>(view_->ComparisonOffset());
            const std::vector<ColumnSummary> theirs = SummariseColumns(
                *comparison_, from - shift, to - shift, plot.width(), &comparisonBlocks_);
            const QRect lane = LaneRect(Lane::Comparison);
            // The upper half shows the record's state and the lower half the picture's. The lower
            // height is taken by subtraction, so an odd lane height leaves no row uncovered.
            const int half = lane.height() / 2;
            for (int i = 0; i < plot.width(); ++i) {
                const ColumnSummary& c = theirs[static_cast<std::size_t>(i)];
                if (!c.any)
                    continue;
                p.fillRect(QRect(plot.left() + i, lane.top(), 1, half),
                           RecordColour(c.record).lighter(135));
                p.fillRect(QRect(plot.left() + i, lane.top() + half, 1, lane.height() - half),
                           PictureColour(c.picture).lighter(135));
            }
        }
        std::vector<QLine> speedLines, sumLines;
        speedLines.reserve(static_cast<std::size_t>(plot.width()));
        sumLines.reserve(static_cast<std::size_t>(plot.width()));
        // Each column gets one vertical line from its highest to its lowest value, so a peak stays
        // visible however many fields share the column. Reading sumLow and sumHigh is sound here:
        // a column with a sum has set both in the scan above.
        for (int i = 0; i < plot.width(); ++i) {
            const ColumnSummary& c = columns[static_cast<std::size_t>(i)];
            const int x = plot.left() + i;
            if (c.any && c.speedMin) {
                speedLines.emplace_back(x, row(speed, *c.speedMax, speedLow, speedHigh), x,
                                        row(speed, *c.speedMin, speedLow, speedHigh));
            }
            if (c.any && c.sumMin) {
                sumLines.emplace_back(x, row(sum, *c.sumMax, *sumLow, *sumHigh), x,
                                      row(sum, *c.sumMin, *sumLow, *sumHigh));
            }
        }
        p.setPen(kSpeed);
        p.drawLines(speedLines.data(), static_cast<int>(speedLines.size()));
        p.setPen(kSum);
        p.drawLines(sumLines.data(), static_cast<int>(sumLines.size()));
        PaintThumbnails(p);
        // The setpoint does not widen the scale: at 140, with no speed above 130 in view, its line
        // is left out.
        if (setpoint_ >= speedLow && setpoint_ <= speedHigh) {
            p.setPen(kSetpoint);
            const int y = row(speed, setpoint_, speedLow, speedHigh);
            p.drawLine(speed.left(), y, speed.right(), y);
        }
    }
    p.setPen(QColor(160, 160, 160));
    for (const QRect& lane : {records, pictures, speed, sum})
        p.drawRect(lane.adjusted(0, 0, -1, -1));
    if (const auto selection = view_->Selection()) {
        // The selection includes its last field, so 10 to 12 ends one column before field 13
        // begins. The last field becomes a double before 1 is added, which keeps the largest field
        // number from overflowing.
        const int left = std::max(plot.left(), XOfField(selection->first));
        const int right =
            std::min(plot.right(), XOfField(static_cast<double>(selection->second) + 1) - 1);
        if (right >= left)
            p.fillRect(QRect(QPoint(left, plot.top()), QPoint(right, plot.bottom())),
                       QColor(0, 90, 220, 48));
    }
    // Bookmarks: a small flag above the records lane at the field's left edge.
    p.setPen(Qt::NoPen);
    p.setBrush(kBookmark);
    // One flag a pixel column, however many bookmarks share it: a run may hold hundreds of
    // thousands, and a paint looks up only the columns' first ones.
    const auto byField = [](const Bookmark& b, std::int32_t f) { return b.field < f; };
    for (auto b =
             std::lower_bound(bookmarks_.begin(), bookmarks_.end(), FieldAtX(plot.left()), byField);
         b != bookmarks_.end();) {
        // If this column holds fields 100 to 109, a flag for 100 makes the search go on at 110,
        // and bookmarks on 101 to 109 are passed over without being visited.
        const int x = XOfField(b->field);
        if (x > plot.right())
            break;
        if (x >= plot.left()) {
            const QPoint flag[] = {{x - 4, plot.top()}, {x + 4, plot.top()}, {x, plot.top() + 7}};
            p.drawPolygon(flag, 3);
        }
        // The next column's first field, or at least the next bookmark.
        const std::int64_t next =
            std::max<std::int64_t>(FieldAtX(x + 1), std::int64_t{b->field} + 1);
        // Here the bookmark is on the largest field number there is, so none on a later field can
        // follow, and the cast below would not hold the value.
        if (next > INT32_MAX)
            break;
        b = std::lower_bound(b + 1, bookmarks_.end(), static_cast<std::int32_t>(next), byField);
    }
    p.setBrush(Qt::NoBrush);
    // The playheads at their field's middle, where the ruler, the cursors and a click place
    // a field.
    const auto head = [&](std::int32_t field, const QColor& colour, Qt::PenStyle style) {
        const int x = XOfField(field + 0.5);
        // Without a run there is no field to stand on (a run closed).
        if (model_ == nullptr || x < plot.left() || x > plot.right())
            return;
        p.setPen(QPen(colour, 2, style));
        p.drawLine(x, plot.top(), x, plot.bottom());
    };
    // The data head is drawn second and stays visible when both stand in one column.
    head(view_->PictureHead(), kPictureHead, Qt::DashLine);
    head(view_->DataHead(), kDataHead, Qt::SolidLine);
    // The band starts at the widget's left edge, not the plot's, so a label centred on a tick near
    // the plot's start has room to reach out under the lane labels.
    const QRect ruler(0, plot.bottom() + 1, width(), height() - plot.bottom() - 1);
    if (model_ != nullptr && model_->Ready() && ruler.intersects(dirty)) {
        p.setPen(palette().windowText().color());
        PaintFieldRuler(p, ruler, Axis(), plot.left(), plot.width());
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The view is moved before the signal goes out, so a receiver that sets the head finds the field
// already in view. The span keeps its width: from [100, 200), field 250 gives [200, 300), clamped
// at the run's ends. A field only partly in view counts as outside.
void RunStrip::Choose(std::int32_t field, bool picture) {
    // Keep what is asked for in view.
    const auto [from, to] = View();
    if (field < from || field + 1 > to) {
        const double span = to - from;
        SetView(field - span / 2, field + span / 2);
    }
    if (picture) {
        emit PictureChosen(field);
    } else {
        emit FieldChosen(field);
    }
}

// A left press is noted for the double click before any return, so presses that choose no field
// count in its timing too. The pan is asked next, ahead of the tests for the plot and the model.
void RunStrip::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        click_.Press(event->timestamp(), QApplication::doubleClickInterval());
    const QPoint at = event->position().toPoint();
    const auto [viewFrom, viewTo] = View();
    if (pan_.Press(*event, viewFrom)) {
        SetView(viewFrom, viewTo);  // a drag from the whole run leaves it
        return;
    }
    if (event->button() != Qt::LeftButton || !Plot().contains(at) || model_ == nullptr ||
        model_->Size() == 0)
        return;
    // Starts with a single field selected and keeps it as the anchor. Moves stretch the selection
    // from there in either direction, and the release announces it.
    if (event->modifiers() & Qt::ShiftModifier) {
        selectFrom_ = FieldAtX(at.x());
        SetSelection(*selectFrom_, *selectFrom_);
        return;
    }
    const bool picture =
        LaneRect(Lane::Pictures).contains(at) || LaneRect(Lane::Thumbnails).contains(at);
    // The head's place is read before Choose, because a slot on its signal may move the head
    // before the call returns. A head on no field of the run is passed as none, so a double click
    // has nowhere to send it back to.
    const std::int32_t from = picture ? view_->PictureHead() : view_->DataHead();
    click_.Went(model_->IndexOf(from) ? std::optional(from) : std::nullopt, picture);
    Choose(FieldAtX(at.x()), picture);
}

// A selection under way takes the move before the pan sees it. Panning is measured from the view
// at the press, so the rounding of single moves does not add up.
void RunStrip::mouseMoveEvent(QMouseEvent* event) {
    if (selectFrom_) {
        SetSelection(*selectFrom_, FieldAtX(event->position().toPoint().x()));
        return;
    }
    const auto dragged = pan_.Move(*event);
    if (!dragged)
        return;
    const auto [from, to] = Axis().PannedFrom(pan_.ViewFrom(), *dragged, Plot().width());
    SetView(from, to);
}

void RunStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (pan_.Release(*event)) {
        ShowMenu(event->globalPosition().toPoint());
        return;
    }
    // The selection lives in the shared view and may have been cleared there during the drag; then
    // no range is announced. The anchor is dropped before the signal, so a slot that runs its own
    // event loop, as a menu can, does not have mouse moves stretch the selection.
    if (const auto selection = view_->Selection(); selectFrom_ && selection) {
        selectFrom_.reset();
        emit RangeChosen(selection->first, selection->second, event->globalPosition().toPoint());
    }
}

void RunStrip::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's right button drags the view; its menu comes on a release without a drag.
    if (event->reason() != QContextMenuEvent::Mouse)
        ShowMenu(event->globalPos());
}

// popup returns at once, so the menu has to outlive this call: it is made on the heap and deletes
// itself on closing. The widget's own actions come first, with a separator only when there are
// some.
void RunStrip::ShowMenu(QPoint global) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("StripMenu"));
    menu->addActions(actions());
    if (!actions().isEmpty())
        menu->addSeparator();
    QMenu* picture = MakePictureMenu(
        this, [this](qreal ratio) { return Picture(ratio); }, true,
        [this](const QString& path) { return SaveSvg(path); });
    picture->setTitle(Utf8("图片"));
    menu->addMenu(picture);
    menu->popup(global);
}

// The image is sized in device pixels while the strip paints in its own units: 600 by 200 at a
// ratio of 2 gives 1200 by 400 pixels. The ratio has to be set before render, or the strip would
// fill only a quarter of that image.
QImage RunStrip::Picture(qreal ratio) {
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    render(&image);
    return image;
}

// Renders the widget through its normal paint code into the painter WriteSvg supplies, so a change
// to the drawing reaches the saved picture too. The return value is WriteSvg's.
QString RunStrip::SaveSvg(const QString& path) {
    return WriteSvg(path, size(), Utf8("运行全程"), FieldSpanText(Axis()), font(),
                    [this](QPainter& p) { render(&p); });
}

void RunStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The head goes back by the same signals that moved it. The whole run is shown last, so it
    // holds even if a receiver moves the view to keep the field in sight.
    if (const auto back = click_.TakeBack())
        back->picture ? emit PictureChosen(back->field) : emit FieldChosen(back->field);
    ShowWholeRun();
}

void RunStrip::wheelEvent(QWheelEvent* event) {
    const double steps = WheelSteps(*event);
    // Returning here keeps a wheel event without a step from turning the whole-run view into a
    // chosen one, which SetView would do.
    if (steps == 0)
        return;
    const QRect plot = Plot();
    const auto [viewFrom, viewTo] = View();
    // With 600 columns showing [0, 400), a pointer 150 columns in is at field 100. Two steps
    // shrink the span by 0.64 to [36, 292), and column 150 still shows field 100.
    const double at =
        viewFrom + (event->position().x() - plot.left()) * (viewTo - viewFrom) / plot.width();
    const auto [from, to] = Axis().ZoomedAbout(at, steps);
    SetView(from, to);
    event->accept();
}

// Merges two searches and takes the hit nearest to the start. Forward from 50, a problem at 80 and
// a difference at 65 give 65; backward, 30 and 42 give 42. If one search finds nothing the other
// decides, and none means neither did. The free function needs its namespace because this method
// hides the name.
std::optional<std::int32_t> RunStrip::NextProblem(std::int32_t from, bool forward) const {
    if (model_ == nullptr)
        return std::nullopt;
    const std::optional<std::int32_t> problem = smartcar::NextProblem(*model_, from, forward);
    const std::optional<std::int32_t> differs = NextDifference(differences_, from, forward);
    if (!problem || !differs)
        return problem ? problem : differs;
    return forward ? std::min(*problem, *differs) : std::max(*problem, *differs);
}

// Works out a target and lets Choose ask for it. Keys without a use here go to QWidget, so a
// parent widget can still act on them; that includes Escape when nothing is selected.
void RunStrip::keyPressEvent(QKeyEvent* event) {
    if (model_ == nullptr || model_->Size() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // In 64 bits, so a step of 10 from either end of the 32-bit range cannot overflow before the
    // range test below.
    const std::int64_t here = view_->DataHead();
    const auto ends = model_->Ends();
    std::optional<std::int64_t> to;
    switch (event->key()) {
        case Qt::Key_Left:
            to = here - (shift ? 10 : 1);
            break;
        case Qt::Key_Right:
            to = here + (shift ? 10 : 1);
            break;
        case Qt::Key_Home:
            // While the ends are not known, the first and last entries of the model stand in for
            // them; it has at least one, as an empty model returned above.
            to = ends ? ends->first : model_->FieldAt(0);
            break;
        case Qt::Key_End:
            to = ends ? ends->second : model_->FieldAt(model_->Size() - 1);
            emit NewestAsked();
            break;
        case Qt::Key_Escape:
            if (!view_->Selection()) {
                QWidget::keyPressEvent(event);
                return;
            }
            ClearSelection();
            break;
        case Qt::Key_F8:
            if (const auto next = NextProblem(view_->DataHead(), !shift))
                to = *next;
            else
                emit Said(shift ? Utf8("前面没有更多问题") : Utf8("没有更多问题"));
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (to && *to >= INT32_MIN && *to <= INT32_MAX)
        Choose(static_cast<std::int32_t>(*to), false);
    event->accept();
}

// The two comparison lanes have texts of their own; elsewhere in the plot the text describes the
// column's field line by line, whichever lane is under the pointer. An empty text means no
// tooltip.
QString RunStrip::TooltipAt(QPoint at) const {
    if (model_ == nullptr || !Plot().contains(at))
        return {};
    const std::int32_t f = FieldAtX(at.x());
    if (comparison_ != nullptr && LaneRect(Lane::Differences).contains(at)) {
        // The same range of fields the paint uses for a mark, so the text covers the differences
        // behind the one pointed at.
        const std::int64_t end = std::max<std::int64_t>(f + 1, FieldAtX(at.x() + 1));
        return DifferencesTooltip(differences_, f, end);
    }
    if (comparison_ != nullptr && LaneRect(Lane::Comparison).contains(at)) {
        // The reverse of the drawing: with an offset of 30, field 130 here is their field 100. The
        // result can leave the 32-bit range, so it is tested before it is narrowed for the lookup.
        const std::int64_t theirs = std::int64_t{f} - view_->ComparisonOffset();
        const auto j = theirs >= INT32_MIN && theirs <= INT32_MAX
                           ? comparison_->IndexOf(static_cast<std::int32_t>(theirs))
                           : std::nullopt;
        QString state = Utf8("没有这一场");
        if (j) {
            switch (comparison_->Record(*j)) {
                case RecordState::Decoded:
                    state = Utf8("记录已解码");
                    break;
                case RecordState::RowsOutOfRange:
                    state = Utf8("有效行数超出范围");
                    break;
                case RecordState::Failing:
                    state = Utf8("记录解码失败");
                    break;
                case RecordState::Missing:
                    state = Utf8("缺记录");
                    break;
                case RecordState::Pending:
                    state = Utf8("尚未读取");
                    break;
            }
        }
        return Utf8("对比运行第 %1 场（偏移 %2 场）：%3")
            .arg(theirs)
            .arg(view_->ComparisonOffset())
            .arg(state);
    }
    QStringList lines{Utf8("第 %1 场").arg(f)};
    const QString record = QString::fromStdString(BuildRecordFileName(f));
    const QString picture = QString::fromStdString(BuildPictureFileName(f));
    // Starts at the first bookmark on this field and runs while the field matches, so several
    // notes give one line each.
    for (auto b = std::lower_bound(
             bookmarks_.begin(), bookmarks_.end(), f,
             [](const Bookmark&mark, std::int32_t field) { return mark.field < field; });
         b != bookmarks_.end() && b->field == f; ++b)
        lines
            << Utf8("书签：%1").arg(b->note.isEmpty() ? Utf8("（无备注）") : IsolatedText(b->note));
    const auto i = model_->IndexOf(f);
    // A number between the run's ends may have no entry in the model; then both files are reported
    // missing, and the lookups by index below are not reached.
    if (!i) {
        lines << Utf8("%1：缺记录").arg(record) << Utf8("%1：缺图像").arg(picture);
        return lines.join(QLatin1Char('\n'));
    }
    switch (model_->Record(*i)) {
        case RecordState::Missing:
            lines << Utf8("%1：缺记录").arg(record);
            break;
        case RecordState::Pending:
            lines << Utf8("%1：尚未读取").arg(record);
            break;
        case RecordState::Failing:
            lines << Utf8("%1：解码失败（%2）%3")
                         .arg(record, QString::fromStdString(model_->FailedStage(*i)),
                              QString::fromStdString(model_->RecordMessage(f)));
            break;
        case RecordState::RowsOutOfRange:
            lines << Utf8("%1：有效行数超出范围").arg(record);
            break;
        case RecordState::Decoded:
            lines << record;
            break;
    }
    QStringList values;
    if (const auto v = model_->Speed(*i))
        values << Utf8("速度 %1").arg(*v);
    if (const auto v = model_->RowCountValue(*i))
        values << Utf8("有效行数 %1").arg(*v);
    // A sum stands for p, b and k all being present, and they are read without a test on that
    // ground.
    if (const auto s = model_->Sum(*i)) {
        values << QStringLiteral("p/b/k %1/%2/%3")
                      .arg(*model_->P(*i))
                      .arg(*model_->B(*i))
                      .arg(*model_->K(*i))
               << QStringLiteral("P+B+K %1").arg(*s);
    }
    if (!values.isEmpty())
        lines << values.join(Utf8(" · "));
    switch (model_->Picture(*i)) {
        case PictureState::Missing:
            lines << Utf8("%1：缺图像").arg(picture);
            break;
        case PictureState::Refused:
            lines << Utf8("%1：%2").arg(picture, QString::fromStdString(model_->PictureMessage(f)));
            break;
        case PictureState::Pending:
        case PictureState::Present:
            lines << picture;
            break;
    }
    return lines.join(QLatin1Char('\n'));
}

// Tooltips arrive through the general event handler. An empty text hides a tip still on screen, as
// when the pointer has moved from the plot to the labels.
bool RunStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TooltipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// Runs at each move of the data head, so it returns early unless an accessibility client is
// active. It reads the head from the view, which has stored the new field before it announces the
// change.
void RunStrip::UpdateAccessibleValue() {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent change(this, view_->DataHead());
    QAccessible::updateAccessibility(&change);
}

}  // namespace smartcar

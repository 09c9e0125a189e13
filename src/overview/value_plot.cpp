#include "value_plot.h"

#include "charts/axis_ticks.h"
#include "controls/picture_menu.h"
#include "controls/utf8.h"
#include "field_ruler.h"
#include "records/error.h"
#include "records/output_file.h"
#include "runs/run_alignment.h"
#include "runs/value_text.h"
#include "svg_file.h"
#include "value_names.h"
#include "wheel_steps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace smartcar {

namespace {

constexpr int kLeft = 58;
constexpr int kLegend = 34;  // two lines: the values, then the cursors

// A line drawn so far, then emptied: a point alone between gaps is a dot, since a line of
// one point shows nothing.
void DrawLineOrDot(QPainter& p, QPolygonF& line) {
    if (line.size() == 1) {
        p.setBrush(p.pen().color());
        p.drawEllipse(line.front(), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
    } else if (line.size() > 1) {
        p.drawPolyline(line);
    }
    line.clear();
}

std::int32_t ClampField(double f) {
    return static_cast<std::int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

}  // namespace

ValuePlot::ValuePlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ValuePlot"));
    setAccessibleName(Utf8("曲线"));
    setMouseTracking(true);
    SetFieldView(new FieldView(this));
    SetValues({{RunValue::Kind::Speed}});
}

void ValuePlot::SetFieldView(FieldView* view) {
    if (view == view_)
        return;
    disconnect(viewChanges_);
    view_ = view;
    viewChanges_ = connect(view_, &FieldView::Changed, this, &ValuePlot::ViewChangedBy);
    Changed();
}

void ValuePlot::ViewChangedBy(const FieldView::Change& change) {
    if (change.parts & FieldView::CursorsPart) {
        Changed();
    } else if (change.Has(FieldView::OffsetPart) && comparison_ != nullptr) {
        Changed();
    } else if (change.Has(FieldView::SpanPart) && frameValid_ && Axis().View() != frame_.span) {
        Changed();
    }
    if (change.Has(FieldView::DataHeadPart)) {
        update(PlayheadRect(change.dataHeadBefore));
        update(PlayheadRect(view_->DataHead()));
        if (!hovered_)
            update(LegendRect());
    }
}

FieldAxis ValuePlot::Axis() const {
    FieldAxis axis = view_->Axis();
    axis.SetRun(model_ != nullptr ? model_->Ends() : std::nullopt);
    return axis;
}

QColor ValuePlot::ColourOf(std::size_t index) {
    static const QColor colours[] = {{220, 0, 0},   {0, 110, 200}, {0, 140, 60},
                                     {200, 120, 0}, {130, 0, 170}, {0, 150, 150}};
    return colours[index % std::size(colours)];
}

void ValuePlot::SetModel(std::shared_ptr<const RunModel> model) {
    model_ = std::move(model);
    ranges_.assign(values_.size(), {});
    RefreshRanges();
    Changed();
}

void ValuePlot::SetValues(std::vector<RunValue> values) {
    // A value kept keeps its column: adding one to a plot of a long run works out only it.
    std::vector<ValueRanges> ranges(values.size()), theirs(values.size());
    for (std::size_t v = 0; v < values.size(); ++v) {
        const auto was = std::find(values_.begin(), values_.end(), values[v]);
        const auto at = static_cast<std::size_t>(was - values_.begin());
        if (was != values_.end() && at < ranges_.size() && at < comparisonRanges_.size()) {
            ranges[v] = std::move(ranges_[at]);
            theirs[v] = std::move(comparisonRanges_[at]);
        }
    }
    values_ = std::move(values);
    ranges_ = std::move(ranges);
    comparisonRanges_ = std::move(theirs);
    fixed_.assign(LaneCount(), std::nullopt);
    RefreshRanges();
    Changed();
    emit ValuesChanged();
}

void ValuePlot::SetComparison(std::shared_ptr<const RunModel> model, QString name) {
    comparison_ = std::move(model);
    comparisonName_ = std::move(name);
    comparisonRanges_.assign(values_.size(), {});
    RefreshRanges();
    Changed();
}

void ValuePlot::SetView(double from, double to) {
    // Within the run as it is now, as the strip keeps it: a field landed since the last
    // growth may be in view already.
    FieldAxis axis = Axis();
    axis.SetView(from, to);
    view_->SetSpan(axis);
}

void ValuePlot::ModelGrew() {
    RefreshRanges();
    Changed();
}

void ValuePlot::Changed() {
    cacheValid_ = false;
    frameValid_ = false;
    update();
}

QRect ValuePlot::LegendRect() const {
    return QRect(0, 0, width(), TopHeight());
}

QFont ValuePlot::TitleFont() const {
    QFont title = font();
    // By the face's own name, as the rest of a saved figure's text: a reader has none of
    // our substitutions, and measures the title as we did.
    title.setFamily(QFontInfo(font()).family());
    title.setBold(true);
    title.setPixelSize(std::max(1, QFontInfo(font()).pixelSize() * 5 / 4));
    return title;
}

int ValuePlot::TopHeight() const {
    if (!figure_)
        return kLegend;
    // The title, then the legend, then the cursors where there are some.
    const int line = fontMetrics().height();
    const bool cursors = view_->CursorA() || view_->CursorB();
    return QFontMetrics(TitleFont()).height() + 6 + line * (cursors ? 2 : 1) + 4;
}

int ValuePlot::LeftWidth() const {
    return figure_ ? kLeft + fontMetrics().height() + 6 : kLeft;
}

int ValuePlot::BottomHeight() const {
    const int ruler = FieldRulerHeight(fontMetrics());
    return figure_ ? ruler + fontMetrics().height() + 8 : ruler + 6;
}

int ValuePlot::LaneBand() const {
    return figure_ && lanes_ && !values_.empty() ? fontMetrics().height() + 2 : 0;
}

void ValuePlot::SetFigureStyle(std::optional<FigureStyle> style) {
    figure_ = std::move(style);
    Changed();
}

QString ValuePlot::FigureTitle() const {
    const FieldAxis axis = Axis();
    if (!axis.Run())
        return runName_;
    const auto [first, last] = ShownFields(axis);
    const QString range =
        Utf8("第 %1 – %2 场").arg(static_cast<qint64>(first)).arg(static_cast<qint64>(last));
    return runName_.isEmpty() ? range : runName_ + QStringLiteral(" · ") + range;
}

QSize ValuePlot::FigureSize(std::optional<int> width) const {
    // Lanes as tall as the axis needs to be read (four labels a lane), the whole no
    // narrower than a page's column.
    const int line = fontMetrics().height();
    const int lanes = static_cast<int>(LaneCount());
    const int lane = lanes_ ? std::max(110, 7 * line) : std::max(280, 16 * line);
    const int needed = lanes * (lane + line + 8) + 4 * line + 40;
    return {width.value_or(std::max(this->width(), 720)), needed};
}

std::unique_ptr<ValuePlot> ValuePlot::Figure(QSize size, FigureStyle style) const {
    auto copy = std::make_unique<ValuePlot>();
    copy->setFont(font());
    copy->resize(size);
    // The columns of values already worked out are taken as they are: a figure of a long
    // run costs its drawing, not the run read again.
    copy->model_ = model_;
    copy->values_ = values_;
    copy->ranges_ = ranges_;
    copy->comparison_ = comparison_;
    copy->comparisonName_ = comparisonName_;
    copy->comparisonRanges_ = comparisonRanges_;
    copy->lanes_ = lanes_;
    copy->fixed_ = fixed_;
    copy->runName_ = runName_;
    FieldView& view = *copy->view_;
    view.SetComparisonOffset(view_->ComparisonOffset());
    view.SetCursorA(view_->CursorA());
    view.SetCursorB(view_->CursorB());
    if (view_->ShowsWholeRun())
        view.ShowWholeRun();
    else
        copy->SetView(View().first, View().second);
    // Outside every run unless the figures are asked for: the legend then names the values.
    view.SetDataHead(style.playheadFigures ? view_->DataHead()
                                           : std::numeric_limits<std::int32_t>::min());
    if (style.title.isEmpty())
        style.title = FigureTitle();
    copy->SetFigureStyle(std::move(style));
    return copy;
}

QRect ValuePlot::PlayheadRect(std::int32_t field) const {
    const QRect plot = PlotRect();
    // The pen's square caps reach a pixel past the line's ends.
    return QRect(XOfField(field + 0.5) - 3, plot.top() - 2, 7, plot.height() + 4);
}

void ValuePlot::resizeEvent(QResizeEvent*) {
    cacheValid_ = false;
    frameValid_ = false;
}

std::vector<double> ValuePlot::ValueTicks(double low, double high, int pixels) const {
    if (!(high > low))
        return {};
    // Two lines of text apart: a grid that guides the eye without crowding the lines.
    const int line = fontMetrics().height();
    const double span = high - low;
    double step = NiceStep(span, pixels, 2 * line + 4);
    std::vector<double> ticks = TickValues(low, high, step);
    // But a lane that has room for four labels gets four: two do not tell the scale. The
    // steps go down by 1, 2, 2.5 and 5 times a power of ten while the labels stay a line
    // apart.
    while (ticks.size() < 4 && pixels >= 80) {
        const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double factor = std::round(step / power * 10) / 10;
        const double finer = factor >= 5     ? 2.5 * power
                             : factor >= 2.5 ? 2 * power
                             : factor >= 2   ? power
                                             : 0.5 * power;
        // No finer than the labels' three decimals tell apart.
        if (finer < (factor >= 5 ? 0.01 : kSmallestTickStep) || finer / span * pixels < line + 1)
            break;
        step = finer;
        ticks = TickValues(low, high, step);
    }
    return ticks;
}

void ValuePlot::SetLanes(bool lanes) {
    if (lanes == lanes_)
        return;
    lanes_ = lanes;
    fixed_.assign(LaneCount(), std::nullopt);
    Changed();
}

std::vector<QRect> ValuePlot::LaneRects() const {
    const QRect plot = PlotRect();
    const int n = static_cast<int>(LaneCount());
    constexpr int kGap = 6;
    const int band = LaneBand();
    const int each = std::max(1, (plot.height() - kGap * (n - 1)) / n);
    std::vector<QRect> rects;
    for (int k = 0; k < n; ++k) {
        const int top = plot.top() + k * (each + kGap) + band;
        // The last lane takes what the division left over.
        const int height = std::max(1, k == n - 1 ? plot.bottom() + 1 - top : each - band);
        rects.emplace_back(plot.left(), top, plot.width(), height);
    }
    return rects;
}

std::optional<std::size_t> ValuePlot::LaneAt(QPoint at) const {
    const auto rects = LaneRects();
    for (std::size_t k = 0; k < rects.size(); ++k) {
        if (rects[k].contains(at))
            return k;
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> ValuePlot::LaneRange(std::size_t lane) const {
    const auto& scales = CurrentFrame().scales;
    if (lane >= scales.size() || !scales[lane].hasData)
        return std::nullopt;
    return std::pair(scales[lane].low, scales[lane].high);
}

void ValuePlot::FitValues() {
    fixed_.assign(LaneCount(), std::nullopt);
    Changed();
}

void ValuePlot::ZoomValues(std::size_t lane, double value, double steps) {
    if (lane >= fixed_.size())
        return;
    // The range zoomed last, which the next paint draws; else the one fitted at the last.
    const auto range = fixed_[lane] ? fixed_[lane] : LaneRange(lane);
    if (!range || steps == 0)
        return;
    const double factor = std::pow(0.8, steps);
    double low = value + (range->first - value) * factor;
    double high = value + (range->second - value) * factor;
    // No deeper than the axis's labels can tell apart, no wider than doubles stay exact.
    if (high - low < 10 * kSmallestTickStep || !std::isfinite(low) || !std::isfinite(high) ||
        high - low > 1e15)
        return;
    fixed_[lane] = std::pair(low, high);
    Changed();
}

int ValuePlot::RowIn(const QRect& lane, double low, double high, double value) {
    return lane.bottom() - 1 -
           static_cast<int>(std::lround((value - low) / (high - low) * (lane.height() - 3)));
}

QRect ValuePlot::PlotRect() const {
    // The legend above, the field ruler below; a figure keeps a margin at the right for
    // the last field's number.
    const int left = LeftWidth();
    const int right = figure_ ? 16 : 4;
    return QRect(left, TopHeight() + 2, std::max(1, width() - left - right),
                 std::max(1, height() - TopHeight() - 2 - BottomHeight()));
}

std::int32_t ValuePlot::FieldAtX(int x) const {
    const QRect plot = PlotRect();
    return Axis().FieldAtX(x, plot.left(), plot.width());
}

int ValuePlot::XOfField(double field) const {
    const QRect plot = PlotRect();
    return Axis().XOfField(field, plot.left(), plot.width());
}

QString ValuePlot::LegendText() const {
    const auto [field, values] = LegendParts();
    return (field.isEmpty() ? values : QStringList{field} + values).join(QStringLiteral(" · "));
}

std::pair<QString, QStringList> ValuePlot::LegendParts() const {
    const std::int32_t playhead = view_->DataHead();
    const std::int32_t at = hovered_.value_or(playhead);
    const auto i = model_ != nullptr ? model_->IndexOf(at) : std::nullopt;
    QStringList parts;
    // Before any field of the run is shown (the playhead on 0, outside the run), or with the
    // playhead outside the view and the pointer away, the values' names alone.
    const auto [viewFrom, viewTo] = View();
    const bool playheadInView = playhead >= viewFrom && playhead + 1.0 <= viewTo;
    const bool namesOnly = figure_ && !figure_->playheadFigures;
    if (namesOnly || (!hovered_ && (!i || !playheadInView))) {
        for (const RunValue& v : values_)
            parts << QString::fromStdString(v.Name());
        // A figure says whose the dashed lines are; the screen says it beside the figures.
        if (figure_ && comparison_ != nullptr && !comparisonName_.isEmpty())
            parts << Utf8("虚线为对比运行 %1").arg(comparisonName_);
        return {QString(), parts};
    }
    // The comparison's field at the same place: at - offset.
    const std::int64_t theirs = std::int64_t{at} - view_->ComparisonOffset();
    const auto j = comparison_ != nullptr && theirs >= INT32_MIN && theirs <= INT32_MAX
                       ? comparison_->IndexOf(static_cast<std::int32_t>(theirs))
                       : std::nullopt;
    const auto shown = [](std::optional<double> v) {
        return v ? QString::fromStdString(ValueText(*v)) : QStringLiteral("–");
    };
    for (const RunValue& v : values_) {
        QString text = QStringLiteral("%1 %2").arg(QString::fromStdString(v.Name()),
                                                   shown(i ? v.Of(*model_, *i) : std::nullopt));
        if (comparison_ != nullptr)
            text += QStringLiteral(" (%1)").arg(shown(j ? v.Of(*comparison_, *j) : std::nullopt));
        parts << text;
    }
    // Whose values the brackets hold.
    if (comparison_ != nullptr && !comparisonName_.isEmpty())
        parts << Utf8("括号内为对比运行 %1").arg(comparisonName_);
    return {Utf8("第 %1 场").arg(at), parts};
}

QString ValuePlot::CursorText() const {
    const auto cursorA = view_->CursorA(), cursorB = view_->CursorB();
    if (!cursorA && !cursorB)
        return Utf8("Ctrl+单击放光标 A，Shift+单击放光标 B");
    const auto valueAt = [this](const RunValue& v, std::optional<std::int32_t> field) {
        const auto i = model_ != nullptr && field ? model_->IndexOf(*field) : std::nullopt;
        return i ? v.Of(*model_, *i) : std::nullopt;
    };
    const auto shown = [](std::optional<double> v) {
        return v ? QString::fromStdString(ValueText(*v)) : QStringLiteral("–");
    };
    QStringList parts;
    parts << (cursorA ? Utf8("A 第 %1 场").arg(*cursorA) : Utf8("A –"))
          << (cursorB ? Utf8("B 第 %1 场").arg(*cursorB) : Utf8("B –"));
    if (cursorA && cursorB)
        parts << Utf8("B−A %1 场").arg(std::int64_t{*cursorB} - *cursorA);
    for (const RunValue& v : values_) {
        const auto a = valueAt(v, cursorA);
        const auto b = valueAt(v, cursorB);
        QString text =
            QStringLiteral("%1 %2 / %3").arg(QString::fromStdString(v.Name()), shown(a), shown(b));
        if (a && b)
            text += Utf8("，差 %1").arg(QString::fromStdString(ValueText(*b - *a)));
        parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

void ValuePlot::paintEvent(QPaintEvent* event) {
    // The lines come from the cache, drawn again only when what they show changed: a
    // playhead moving one field repaints its two places and the legend.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!cacheValid_ || cache_.size() != pixels || cache_.devicePixelRatioF() != ratio) {
        if (cache_.size() != pixels)
            cache_ = QImage(pixels, QImage::Format_RGB32);  // opaque: copied out as it is
        cache_.setDevicePixelRatio(ratio);
        QPainter into(&cache_);
        PaintLines(into, ratio == 1 ? &cache_ : nullptr, false);
        cacheValid_ = true;
    }
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r, cache_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    const QRect plot = PlotRect();
    // At the field's middle, as the cursors, the pointer and the ruler place it; without a
    // run there is no field to stand on (a run closed).
    const int x = XOfField(view_->DataHead() + 0.5);
    if (model_ != nullptr && x >= plot.left() && x <= plot.right()) {
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(x, plot.top(), x, plot.bottom());
    }
    PaintPointer(p);
    if (!r.intersects(LegendRect()))
        return;
    PaintLegend(p, false);
}

void ValuePlot::PaintLegend(QPainter& p, bool forFile) const {
    // Each value after a key of its colour, as its line is drawn.
    p.setPen(palette().windowText().color());
    const auto [field, values] = LegendParts();
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = figure_ ? metrics.height() : kLegend / 2;
    int top = 0;
    if (figure_) {
        // The title over the legend, from the plot's left edge.
        p.save();
        p.setFont(TitleFont());
        const int titleHeight = QFontMetrics(TitleFont()).height();
        p.drawText(QRect(LeftWidth(), 2, width() - LeftWidth() - 4, titleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, figure_->title);
        p.restore();
        top = titleHeight + 6;
    }
    const QRect line(LeftWidth(), top, width() - LeftWidth(), lineHeight);
    int along = line.left();
    if (!field.isEmpty()) {
        p.drawText(QRect(along, line.top(), line.right() - along, line.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, field);
        along += metrics.horizontalAdvance(field) + 12;
    }
    const int key = std::max(6, metrics.ascent() - 4);
    for (int v = 0; v < values.size() && along < line.right(); ++v) {
        p.fillRect(QRect(along, line.center().y() - key / 2, key, key),
                   ColourOf(static_cast<std::size_t>(v)));
        along += key + 4;
        p.drawText(QRect(along, line.top(), std::max(0, line.right() - along), line.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, values[v]);
        along += metrics.horizontalAdvance(values[v]) + 14;
    }
    // A picture for a report holds the cursors where there are some, not the hint.
    if (!forFile || view_->CursorA() || view_->CursorB())
        p.drawText(QRect(LeftWidth(), line.bottom() + 1, width() - LeftWidth(), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, CursorText());
}

ValuePlot::Frame ValuePlot::MakeFrame() const {
    Frame frame;
    const QRect plot = PlotRect();
    const FieldAxis axis = Axis();
    frame.span = axis.View();
    const std::vector<QRect> lanes = LaneRects();
    frame.scales.resize(lanes.size());
    for (std::size_t k = 0; k < lanes.size(); ++k)
        frame.scales[k].rect = lanes[k];
    if (model_ == nullptr || model_->Size() == 0 || values_.empty())
        return frame;
    const int columns = plot.width();
    const double viewFrom = frame.span.first, viewTo = frame.span.second;
    const double per = (viewTo - viewFrom) / columns;
    // Each lane's values' extent over the view, in both runs.
    std::vector<ValueRanges::Extent> all(lanes.size());
    const auto build = [&](const RunModel& m, std::int64_t shift,
                           const std::vector<ValueRanges>& ranges, bool compared) {
        Layer layer{
            &m,
            &ranges,
            compared,
            shift,
            std::vector<std::pair<std::size_t, std::size_t>>(static_cast<std::size_t>(columns)),
            std::vector<std::vector<ValueRanges::Extent>>(values_.size())};
        // Columns ascend, so each search starts where the one before ended.
        std::size_t cursor = 0;
        const auto from = [&m, &cursor](std::int32_t field) {
            cursor = m.LowerBoundFrom(cursor, field);
            return cursor;
        };
        for (int c = 0; c < columns; ++c) {
            const double lo = std::floor(viewFrom + c * per) - static_cast<double>(shift);
            const double hi = viewFrom + (c + 1) * per - static_cast<double>(shift);
            const std::size_t first = from(ClampField(lo));
            const std::size_t end = from(ClampField(std::ceil(hi)));
            layer.spans[static_cast<std::size_t>(c)] = {first, end};
            cursor = first;
        }
        for (std::size_t v = 0; v < values_.size() && v < ranges.size(); ++v) {
            auto& lane = all[LaneOf(v)];
            auto& extents = layer.extents[v];
            extents.reserve(layer.spans.size());
            for (const auto& [first, end] : layer.spans) {
                extents.push_back(ranges[v].Range(first, end));
                const auto& e = extents.back();
                if (e) {
                    lane = lane ? std::pair(std::min(lane->first, e->first),
                                            std::max(lane->second, e->second))
                                : e;
                }
            }
        }
        return layer;
    };
    if (comparison_ != nullptr && comparison_->Size() > 0)
        frame.layers.push_back(
            build(*comparison_, view_->ComparisonOffset(), comparisonRanges_, true));
    frame.layers.push_back(build(*model_, 0, ranges_, false));
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        if (!all[k])
            continue;
        LaneScale& scale = frame.scales[k];
        scale.hasData = true;
        double low = all[k]->first, high = all[k]->second;
        if (fixed_[k]) {
            std::tie(low, high) = *fixed_[k];
        } else if (low == high) {
            low -= 1;
            high += 1;
        }
        scale.low = low;
        scale.high = high;
    }
    return frame;
}

const ValuePlot::Frame& ValuePlot::CurrentFrame() const {
    if (!frameValid_) {
        frame_ = MakeFrame();
        frameValid_ = true;
    }
    return frame_;
}

void ValuePlot::RefreshRanges() {
    ranges_.resize(values_.size());
    comparisonRanges_.resize(values_.size());
    for (std::size_t v = 0; v < values_.size(); ++v) {
        if (model_ != nullptr)
            ranges_[v].Refresh(*model_, values_[v]);
        if (comparison_ != nullptr)
            comparisonRanges_[v].Refresh(*comparison_, values_[v]);
    }
}

void ValuePlot::PaintLines(QPainter& p, QImage* pixels, bool vector) {
    // A figure goes on a page: white around it, as the page is.
    p.fillRect(rect(), figure_ ? QBrush(Qt::white) : palette().window());
    const QRect plot = PlotRect();
    const Frame& frame = CurrentFrame();
    for (const LaneScale& scale : frame.scales) {
        p.fillRect(scale.rect, Qt::white);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(scale.rect.adjusted(0, 0, -1, -1));
    }
    if (model_ == nullptr || model_->Size() == 0)
        return;
    PaintFieldRuler(p, QRect(0, plot.bottom() + 1, width(), height() - plot.bottom() - 1), Axis(),
                    plot.left(), plot.width());
    if (values_.empty())
        return;
    const int columns = plot.width();
    const QFontMetrics metrics = fontMetrics();
    const int textHeight = metrics.height();
    for (const LaneScale& scale : frame.scales) {
        const QRect& lane = scale.rect;
        if (!scale.hasData) {
            // Nothing of this lane's values in view: said, not left blank.
            p.setPen(palette().placeholderText().color());
            p.drawText(lane, Qt::AlignCenter, Utf8("无数据"));
            continue;
        }
        const double low = scale.low, high = scale.high;
        // The value axis: a light line across at each tick behind the lines, its number at
        // the left, kept within the lane and dropped where it would overlap the one before.
        int lastLabelTop = std::numeric_limits<int>::max();
        const std::vector<double> ticks = ValueTicks(low, high, lane.height());
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        const std::vector<QString> labels = AxisLabels(ticks, step, metrics, kLeft - 6);
        const int labelLeft = LeftWidth() - kLeft;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const double t = ticks[i];
            const int y = RowIn(lane, low, high, t);
            p.setPen(GridColour());
            p.drawLine(lane.left() + 1, y, lane.right() - 1, y);
            p.setPen(palette().windowText().color());
            p.drawLine(lane.left() - 3, y, lane.left() - 1, y);
            const int top = std::clamp(y - textHeight / 2, lane.top() - 2,
                                       std::max(lane.top() - 2, lane.bottom() + 2 - textHeight));
            if (top + textHeight > lastLabelTop)
                continue;
            lastLabelTop = top;
            p.drawText(QRect(labelLeft, top, kLeft - 6, textHeight),
                       Qt::AlignRight | Qt::AlignVCenter, labels[i]);
        }
    }
    for (const Layer& layer : frame.layers) {
        const bool compared = layer.compared;
        for (std::size_t v = 0; v < values_.size(); ++v) {
            const LaneScale& scale = frame.scales[LaneOf(v)];
            if (!scale.hasData)
                continue;
            const QRect& lane = scale.rect;
            const auto row = [&scale, &lane](double value) {
                return RowIn(lane, scale.low, scale.high, value);
            };
            // A lane zoomed by hand cuts its lines at its edges; a fitted one holds them.
            const bool cut = !Fitted(LaneOf(v));
            const int cutTop = cut ? lane.top() + 1 : std::numeric_limits<int>::min();
            const int cutBottom = cut ? lane.bottom() - 1 : std::numeric_limits<int>::max();
            p.setClipRect(lane.adjusted(0, 1, 0, -1));
            p.setClipping(cut);
            const ValueRanges& ranges = (*layer.ranges)[v];
            QColor colour = ColourOf(v);
            if (compared)
                colour = colour.lighter(170);
            if (vector) {
                p.setClipRect(lane);
                p.setPen(QPen(colour, 1, compared ? Qt::DashLine : Qt::SolidLine));
                // A point a field while the fields are fewer than the pixels; past them a
                // file would grow with the run and show no more than each column's extent.
                const std::size_t first = layer.spans.front().first;
                const std::size_t end = layer.spans.back().second;
                if (end - first <= 2 * static_cast<std::size_t>(columns))
                    PaintFieldByField(p, *layer.model, ranges, first, end,
                                      static_cast<double>(layer.shift), scale.low, scale.high,
                                      lane);
                else
                    PaintColumnExtents(p, layer.spans, layer.extents[v], *layer.model, ranges,
                                       scale.low, scale.high, lane);
                p.setClipping(false);
                continue;
            }
            // A solid line's columns go straight into the image where it has one pixel a
            // point: the same pixels a 1-pixel pen sets, at a fraction of the cost.
            const bool solid = !compared;
            QRgb* const bits =
                solid && pixels != nullptr ? reinterpret_cast<QRgb*>(pixels->bits()) : nullptr;
            const qsizetype stride = pixels != nullptr ? pixels->bytesPerLine() / 4 : 0;
            const QRgb rgb = colour.rgb();
            std::vector<QLine> lines;
            int spanTop = 0, spanBottom = -1;  // the column before's rows
            // The column the line last ended in with a value, and that value; -2: none.
            int endColumn = -2;
            double endValue = 0;
            for (int c = 0; c < columns; ++c) {
                const auto& e = layer.extents[v][static_cast<std::size_t>(c)];
                const auto [first, end] = layer.spans[static_cast<std::size_t>(c)];
                if (!e || first == end) {
                    endColumn = -2;
                    continue;
                }
                const int x = plot.left() + c;
                // Ordered: a plot squeezed flatter than its margins turns rows over.
                const auto [top, bottom] = std::minmax({row(e->second), row(e->first)});
                if (bits != nullptr) {
                    // Within the image, as a painter clips (a plot squeezed flat).
                    if (x >= 0 && x < pixels->width()) {
                        const int last = std::min({bottom, pixels->height() - 1, cutBottom});
                        for (int y = std::max({top, 0, cutTop}); y <= last; ++y)
                            bits[y * stride + x] = rgb;
                    }
                } else {
                    lines.emplace_back(x, top, x, bottom);
                }
                // The line goes on from the column before only where the fields meet
                // with the value on both sides: a gap breaks it.
                const auto firstValue = ranges.At(first);
                if (endColumn == c - 1 && firstValue && first > 0 &&
                    std::int64_t{layer.model->FieldAt(first)} - layer.model->FieldAt(first - 1) ==
                        1 &&
                    ranges.At(first - 1)) {
                    // A one-pixel join lies within the rows of its ends in its two
                    // columns: where both columns already cover both ends, it sets no new
                    // pixel (a scaled pen is wider, so it is drawn then).
                    const int from = row(endValue), to = row(*firstValue);
                    const auto covers = [from, to](int t, int b) {
                        return std::min(from, to) >= t && std::max(from, to) <= b;
                    };
                    if (bits == nullptr || !covers(spanTop, spanBottom) || !covers(top, bottom))
                        lines.emplace_back(x - 1, from, x, to);
                }
                spanTop = top;
                spanBottom = bottom;
                const auto lastValue = ranges.At(end - 1);
                endColumn = lastValue ? c : -2;
                endValue = lastValue.value_or(0);
            }
            p.setPen(QPen(colour, 1, compared ? Qt::DashLine : Qt::SolidLine));
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
            p.setClipping(false);
        }
    }
    PaintLaneNames(p);
    for (const auto& [cursor, name] :
         {std::pair{view_->CursorA(), 'A'}, std::pair{view_->CursorB(), 'B'}}) {
        if (!cursor)
            continue;
        const int cx = XOfField(*cursor + 0.5);
        if (cx < plot.left() || cx > plot.right())
            continue;
        p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        p.drawLine(cx, plot.top(), cx, plot.bottom());
        // The cursor's name and field at the top, on the side with room.
        const QString label = QStringLiteral("%1 %2").arg(QLatin1Char(name)).arg(*cursor);
        const int w = metrics.horizontalAdvance(label) + 6;
        const int left = cx + 3 + w <= plot.right() ? cx + 3 : cx - 3 - w;
        const QRect box(left, plot.top() + 1, w, textHeight);
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.setPen(QColor(60, 60, 60));
        p.drawText(box, Qt::AlignCenter, label);
    }
}

void ValuePlot::PaintFieldByField(QPainter& p, const RunModel& model, const ValueRanges& ranges,
                                  std::size_t first, std::size_t end, double shift, double low,
                                  double high, const QRect& lane) const {
    // A point at each field's middle, joined to the field before where both have the value:
    // what a vector picture is scaled from, not the screen's columns.
    const QRect plot = PlotRect();
    const auto [viewFrom, viewTo] = View();
    const double per = plot.width() / (viewTo - viewFrom);
    const double span = high - low;
    QPolygonF line;
    const auto flush = [&p, &line] { DrawLineOrDot(p, line); };
    std::int64_t before = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = first; i < end; ++i) {
        const auto value = ranges.At(i);
        const std::int64_t field = model.FieldAt(i);
        if (!value || field != before + 1)
            flush();
        before = value ? field : std::numeric_limits<std::int64_t>::min();
        if (!value)
            continue;
        const double x = plot.left() + (static_cast<double>(field) + shift + 0.5 - viewFrom) * per;
        const double y = lane.bottom() - 1 - (*value - low) / span * (lane.height() - 3);
        line << QPointF(x, y);
    }
    flush();
}

void ValuePlot::PaintColumnExtents(QPainter& p,
                                   const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                                   const std::vector<ValueRanges::Extent>& extents,
                                   const RunModel& model, const ValueRanges& ranges, double low,
                                   double high, const QRect& lane) const {
    const QRect plot = PlotRect();
    const auto row = [&](double value) {
        return lane.bottom() - 1 - (value - low) / (high - low) * (lane.height() - 3);
    };
    QPolygonF line;
    const auto flush = [&p, &line] { DrawLineOrDot(p, line); };
    int endColumn = -2;  // the column the line last ended in with a value
    for (std::size_t c = 0; c < spans.size() && c < extents.size(); ++c) {
        const auto& e = extents[c];
        const auto [first, end] = spans[c];
        const int column = static_cast<int>(c);
        if (!e || first == end) {
            endColumn = -2;
            flush();
            continue;
        }
        // Joined to the column before only where the fields meet with the value on both
        // sides, as the screen joins them.
        const bool joined = endColumn == column - 1 && first > 0 && ranges.At(first) &&
                            ranges.At(first - 1) &&
                            std::int64_t{model.FieldAt(first)} - model.FieldAt(first - 1) == 1;
        if (!joined)
            flush();
        const double x = plot.left() + column + 0.5;
        const double top = row(e->second), bottom = row(e->first);
        // Down or up, whichever end is nearer the line so far.
        const bool downward = line.isEmpty() || std::fabs(line.back().y() - top) <=
                                                    std::fabs(line.back().y() - bottom);
        line << QPointF(x, downward ? top : bottom);
        if (top != bottom)
            line << QPointF(x, downward ? bottom : top);
        endColumn = ranges.At(end - 1) ? column : -2;
    }
    flush();
}

QImage ValuePlot::Picture(qreal ratio) {
    return Figure(FigureSize(), {{}, playheadInFigures_})->DrawnPicture(ratio);
}

QString ValuePlot::SaveSvg(const QString& path) {
    return Figure(FigureSize(kVectorWidth), {{}, playheadInFigures_})->DrawnSvg(path);
}

QString ValuePlot::SavePdf(const QString& path) {
    return Figure(FigureSize(kVectorWidth), {{}, playheadInFigures_})->DrawnPdf(path);
}

void ValuePlot::Draw(QPainter& p, bool vector) {
    PaintLines(p, nullptr, vector);
    PaintLegend(p, true);
}

void ValuePlot::DrawFigure(QPainter& p) {
    p.save();
    p.setFont(FileFace(font()));
    Draw(p, true);
    p.restore();
}

QImage ValuePlot::DrawnPicture(qreal ratio) {
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    PaintLines(p, ratio == 1 ? &image : nullptr, false);
    PaintLegend(p, true);
    return image;
}

QByteArray ValuePlot::DrawnSvgBytes() {
    QStringList names;
    for (const RunValue& v : values_)
        names << QString::fromStdString(v.Name());
    return SvgBytes(
        size(), figure_ ? figure_->title : Utf8("曲线"),
        names.join(QStringLiteral(", ")) + QStringLiteral(" · ") + FieldSpanText(Axis()), font(),
        [this](QPainter& p) { Draw(p, true); });
}

QString ValuePlot::DrawnSvg(const QString& path) {
    try {
        const QByteArray svg = DrawnSvgBytes();
        WriteWholeFile(path.toStdString(), std::string_view(svg.constData(), svg.size()));
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

QString ValuePlot::DrawnPdf(const QString& path) {
    return WritePdf(path, size(), figure_ ? figure_->title : Utf8("曲线"), font(),
                    [this](QPainter& p) { Draw(p, true); });
}

void ValuePlot::PaintAxisTitles(QPainter& p) const {
    const QFontMetrics metrics = fontMetrics();
    p.save();
    p.setPen(palette().windowText().color());
    // Each lane's value along its axis, read from below as such titles are.
    const std::vector<QRect> lanes = LaneRects();
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        QStringList names;
        for (std::size_t v = 0; v < values_.size(); ++v) {
            if (LaneOf(v) == k)
                names << QString::fromStdString(values_[v].Name());
        }
        const QRect& lane = lanes[k];
        const QString title =
            metrics.elidedText(names.join(QStringLiteral(", ")), Qt::ElideRight, lane.height());
        p.save();
        p.translate(2, lane.center().y());
        p.rotate(-90);
        p.drawText(QRect(-lane.height() / 2, 0, lane.height(), metrics.height()), Qt::AlignCenter,
                   title);
        p.restore();
    }
    // The field axis's title under its numbers.
    const QRect plot = PlotRect();
    const int top = plot.bottom() + 1 + FieldRulerHeight(metrics) + 2;
    p.drawText(QRect(plot.left(), top, plot.width(), metrics.height()), Qt::AlignCenter,
               Utf8("场"));
    p.restore();
}

void ValuePlot::PaintLaneNames(QPainter& p) const {
    if (figure_ && !values_.empty()) {
        PaintAxisTitles(p);
        if (!lanes_)
            return;
        // In a band of its own over the lane, never over the lines.
        const QFontMetrics metrics = fontMetrics();
        const std::vector<QRect> lanes = LaneRects();
        for (std::size_t v = 0; v < values_.size() && v < lanes.size(); ++v) {
            p.setPen(ColourOf(v));
            p.drawText(
                QRect(lanes[v].left(), lanes[v].top() - LaneBand(), lanes[v].width(), LaneBand()),
                Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(values_[v].Name()));
        }
        return;
    }
    if (!lanes_ || values_.size() < 2)
        return;
    const QFontMetrics metrics = fontMetrics();
    const std::vector<QRect> lanes = LaneRects();
    for (std::size_t v = 0; v < values_.size() && v < lanes.size(); ++v) {
        const QRect& lane = lanes[v];
        if (lane.height() < metrics.height() + 4)
            continue;
        const QString name = QString::fromStdString(values_[v].Name());
        const QRect box(lane.left() + 3, lane.top() + 2, metrics.horizontalAdvance(name) + 6,
                        metrics.height());
        p.fillRect(box, QColor(255, 255, 255, 200));
        p.setPen(ColourOf(v));
        p.drawText(box, Qt::AlignCenter, name);
    }
}

void ValuePlot::PaintPointer(QPainter& p) const {
    if (!hovered_ || model_ == nullptr)
        return;
    const QRect plot = PlotRect();
    const int x = XOfField(*hovered_ + 0.5);
    if (x < plot.left() || x > plot.right())
        return;
    p.setPen(QPen(QColor(40, 40, 40, 160), 1));
    p.drawLine(x, plot.top(), x, plot.bottom());
    const auto i = model_->IndexOf(*hovered_);
    if (!i)
        return;
    const QFontMetrics metrics = fontMetrics();
    for (std::size_t v = 0; v < values_.size(); ++v) {
        const std::size_t lane = LaneOf(v);
        const auto value = values_[v].Of(*model_, *i);
        const auto& scales = CurrentFrame().scales;
        if (!value || lane >= scales.size() || !scales[lane].hasData)
            continue;
        const LaneScale& scale = scales[lane];
        const int y = RowIn(scale.rect, scale.low, scale.high, *value);
        if (y < scale.rect.top() || y > scale.rect.bottom())
            continue;
        p.setBrush(ColourOf(v));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(x, y), 3, 3);
        // The figure beside the dot, on the side with room, within the lane.
        const QString text = QString::fromStdString(ValueText(*value));
        const int w = metrics.horizontalAdvance(text) + 6;
        const int left = x + 6 + w <= plot.right() ? x + 6 : x - 6 - w;
        const int top =
            std::clamp(y - metrics.height() / 2, scale.rect.top(),
                       std::max(scale.rect.top(), scale.rect.bottom() - metrics.height()));
        const QRect box(left, top, w, metrics.height());
        p.fillRect(box, QColor(255, 255, 255, 225));
        p.setPen(ColourOf(v));
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.setBrush(Qt::NoBrush);
}

void ValuePlot::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        click_.Press(event->timestamp(), QApplication::doubleClickInterval());
    if (pan_.Press(*event, View().first))
        return;
    if (event->button() != Qt::LeftButton || !PlotRect().contains(at))
        return;
    if ((event->modifiers() & Qt::AltModifier) && comparison_ != nullptr) {
        offsetDragFrom_ = at.x();
        offsetAtDrag_ = view_->ComparisonOffset();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        SetCursorA(FieldAtX(at.x()));
    } else if (event->modifiers() & Qt::ShiftModifier) {
        SetCursorB(FieldAtX(at.x()));
    } else {
        const std::int32_t from = view_->DataHead();
        click_.Went(model_ != nullptr && model_->IndexOf(from) ? std::optional(from) : std::nullopt,
                    false);
        emit FieldChosen(FieldAtX(at.x()));
    }
}

void ValuePlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (offsetDragFrom_) {
        const auto [from, to] = View();
        const double fields = (at.x() - *offsetDragFrom_) * (to - from) / PlotRect().width();
        SetComparisonOffset(offsetAtDrag_ + static_cast<std::int64_t>(std::lround(fields)));
        return;
    }
    if (pan_.Active()) {
        if (const auto dragged = pan_.Move(*event)) {
            const auto [from, to] =
                Axis().PannedFrom(pan_.ViewFrom(), *dragged, PlotRect().width());
            SetView(from, to);
        }
        return;
    }
    const auto hovered = PlotRect().contains(at) ? std::optional(FieldAtX(at.x())) : std::nullopt;
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    // The pointer's line and its figures move with it, over lines drawn from the cache.
    update();
}

void ValuePlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !PlotRect().contains(event->position().toPoint()))
        return;
    // The click that began it went to a field: back where the playhead stood.
    if (const auto back = click_.TakeBack())
        emit FieldChosen(back->field);
    FitValues();
}

void ValuePlot::mouseReleaseEvent(QMouseEvent* event) {
    offsetDragFrom_.reset();
    if (pan_.Release(*event))
        ShowMenu(event->globalPosition().toPoint());
}

void ValuePlot::leaveEvent(QEvent*) {
    if (!hovered_)
        return;
    hovered_.reset();
    update();
}

void ValuePlot::wheelEvent(QWheelEvent* event) {
    const double steps = WheelSteps(*event);
    if (steps == 0)
        return;
    const QRect plot = PlotRect();
    if (event->modifiers() & Qt::ControlModifier) {
        // The value axis of the lane under the pointer alone, about the pointer's value.
        const QPoint at = event->position().toPoint();
        const auto lane = LaneAt(at);
        if (const auto range = lane ? LaneRange(*lane) : std::nullopt) {
            const QRect& r = CurrentFrame().scales[*lane].rect;
            const double value = range->first + (r.bottom() - 1 - at.y()) *
                                                    (range->second - range->first) /
                                                    std::max(1, r.height() - 3);
            ZoomValues(*lane, value, steps);
        }
        event->accept();
        return;
    }
    const FieldAxis axis = Axis();
    const auto [viewFrom, viewTo] = axis.View();
    const double at =
        viewFrom + (event->position().x() - plot.left()) * (viewTo - viewFrom) / plot.width();
    const auto [from, to] = axis.ZoomedAbout(at, steps);
    SetView(from, to);
    event->accept();
}

void ValuePlot::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's right button drags the view; its menu comes on a release without a drag.
    if (event->reason() != QContextMenuEvent::Mouse)
        ShowMenu(event->globalPos());
}

void ValuePlot::ShowMenu(QPoint global) {
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("PlotMenu"));
    QMenu& menu = *popup;
    const auto offer = [this](QMenu* into, const RunValue& v) {
        QAction* a = into->addAction(QString::fromStdString(v.Name()));
        a->setCheckable(true);
        a->setChecked(std::find(values_.begin(), values_.end(), v) != values_.end());
        connect(a, &QAction::toggled, this, [this, v](bool on) {
            std::vector<RunValue> values = values_;
            std::erase(values, v);
            if (on)
                values.push_back(v);
            SetValues(values);
        });
    };
    const auto offered = OfferedValues(), derived = DerivedValues();
    for (const RunValue& v : offered)
        offer(&menu, v);
    for (const auto& [title, kind] : {std::pair{Utf8("各行中心"), RunValue::Kind::Centre},
                                      std::pair{Utf8("各行宽度"), RunValue::Kind::Width}}) {
        QMenu* rows = menu.addMenu(title);
        for (int row = 0; row < 50; ++row)
            offer(rows, RunValue{kind, row});
    }
    QMenu* more = menu.addMenu(Utf8("派生值"));
    for (const RunValue& v : derived)
        offer(more, v);
    // Any other derived value, written as its name is.
    for (const RunValue& v : values_) {
        if (std::find(offered.begin(), offered.end(), v) == offered.end() &&
            std::find(derived.begin(), derived.end(), v) == derived.end() &&
            v.kind != RunValue::Kind::Centre && v.kind != RunValue::Kind::Width)
            offer(more, v);
    }
    more->addSeparator();
    more->addAction(Utf8("自定义…"), this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(
            this, Utf8("自定义值"),
            Utf8("值的写法：speed、p、b、k、sum、row_count、centre_0…centre_49、width_0…width_49、"
                 "mean_centre、farthest_centre；\nd(X) 相邻两场之差，avgN(X) 最近 N 场的平均，"
                 "X+Y、X-Y 两个值的和与差。例如 avg10(d(speed))、centre_3-mean_centre"),
            QLineEdit::Normal, QString(), &ok);
        if (!ok || name.trimmed().isEmpty())
            return;
        const auto v = ParseRunValue(name.trimmed().toStdString());
        if (!v) {
            // The name as typed, kept apart from the sentence around it.
            QMessageBox::warning(
                this, Utf8("自定义值"),
                Utf8("“\u2068%1\u2069”不是可以画的值：%2")
                    .arg(name.left(60), WhyNotAValue(name.trimmed().toStdString())));
            return;
        }
        std::vector<RunValue> values = values_;
        std::erase(values, *v);
        values.push_back(*v);
        SetValues(values);
    });
    menu.addSeparator();
    QAction* lanes = menu.addAction(Utf8("分轴"), this, [this] { SetLanes(true); });
    QAction* together = menu.addAction(Utf8("同轴"), this, [this] { SetLanes(false); });
    lanes->setCheckable(true);
    together->setCheckable(true);
    lanes->setChecked(lanes_);
    together->setChecked(!lanes_);
    menu.addAction(Utf8("适应"), this, [this] { FitValues(); });
    menu.addSeparator();
    // Saved or copied as the charts are.
    QMenu* picture = MakePictureMenu(
        this, [this](qreal ratio) { return Picture(ratio); }, true,
        [this](const QString& path) { return SaveSvg(path); },
        [this](const QString& path) { return SavePdf(path); });
    picture->setTitle(Utf8("图片"));
    picture->addSeparator();
    QAction* figures = picture->addAction(Utf8("含播放头数值"), this,
                                          [this](bool keep) { SetPlayheadInFigures(keep); });
    figures->setCheckable(true);
    figures->setChecked(playheadInFigures_);
    menu.addMenu(picture);
    menu.addSeparator();
    menu.addAction(Utf8("光标 A 设在播放位置"), this, [this] { SetCursorA(view_->DataHead()); });
    menu.addAction(Utf8("光标 B 设在播放位置"), this, [this] { SetCursorB(view_->DataHead()); });
    if (comparison_ != nullptr) {
        menu.addSeparator();
        menu.addAction(Utf8("自动对齐"), this, [this] {
            if (const auto offset = model_ != nullptr && comparison_ != nullptr
                                        ? AlignedOffset(*model_, *comparison_)
                                        : std::nullopt)
                SetComparisonOffset(*offset);
        });
        menu.addAction(Utf8("对比偏移…"), this, [this] {
            bool ok = false;
            const int offset = QInputDialog::getInt(
                this, Utf8("对比偏移"), Utf8("对比运行的场号加上："),
                static_cast<int>(view_->ComparisonOffset()), -100000000, 100000000, 1, &ok);
            if (ok)
                SetComparisonOffset(offset);
        });
        menu.addAction(Utf8("关闭对比运行"), this, [this] { emit ComparisonCloseRequested(); });
    }
    menu.addAction(Utf8("清除光标"), this, [this] {
        SetCursorA(std::nullopt);
        SetCursorB(std::nullopt);
    });
    menu.popup(global);
}

}  // namespace smartcar

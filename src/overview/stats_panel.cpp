/*
 * Computes statistics and a histogram of a run's values over a chosen stretch of fields on a
 * background worker, and shows them as a table and a painted chart. Changes of the span or the
 * selection pass through a short timer; the panel's other inputs go straight to Refresh, which
 * settles the range, raises generation_ and starts the worker on copies of what it needs. The
 * worker hands back a closure for the window's thread, which either calls Refresh again or gives
 * the figures to Show. Show stores them in the members that the chart, Text and Tsv read, and
 * Refresh voids them when there is no range.
 */
#include "stats_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "charts/axis_ticks.h"
#include "controls/utf8.h"
#include "runs/value_text.h"
#include "strip_differences.h"

namespace smartcar {

namespace {

// The whole run's histogram and, over it in a stronger colour, the range's on the same bins;
// a value axis of ticks under them and a count axis at their left, and the bin rule named.
class HistogramView : public QWidget {
  public:
    // Keeps references, not copies: the optionals belong to the panel, which assigns them and
    // calls update(), so the next paint reads the new ones without a setter. They must stay in
    // place as long as this view paints.
    HistogramView(const std::optional<ValueHistogram>& whole,
                  const std::optional<ValueHistogram>& range, QWidget* parent)
        : QWidget(parent), whole_(whole), range_(range) {
        setMinimumHeight(120);
        setAccessibleName(QString::fromUtf8("直方图"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QFontMetrics metrics = fontMetrics();
        const int line = metrics.height();
        // 44 pixels at the left hold the count labels and 8 stay free at the right; one line above
        // holds the heading, one below the value labels. With a line of 16 and a height of 200 the
        // bars run from 22 to 175 and the labels from 180. The floor of 10 keeps the area positive
        // in a tiny widget.
        const QRect bars(44, line + 6, std::max(10, width() - 52),
                         std::max(10, height() - 2 * line - 14));
        p.fillRect(bars, Qt::white);
        if (!whole_)
            return;
        const auto& counts = whole_->counts;
        // A histogram that is set must have at least one bin: the maximum is dereferenced here and
        // the bin width divides by their number.
        const std::size_t most = *std::max_element(counts.begin(), counts.end());
        const double span = whole_->high - whole_->low;
        const double binWidth = span / static_cast<double>(counts.size());
        // The range's own bars where it is less than the whole run.
        const bool part = range_ && range_->counts != counts;
        p.setPen(palette().windowText().color());
        p.drawText(QRect(4, 2, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("Freedman–Diaconis：%1 格 × %2%3")
                       .arg(counts.size())
                       .arg(QString::fromStdString(ValueText(binWidth)))
                       .arg(part ? QString::fromUtf8("；浅：整个运行，深：本范围") : QString()));
        // Zero lands on the bottom pixel row and the fullest bin on the top one: in bars 101 high
        // with most = 50, a count of 25 stands 50 pixels up. Both histograms are scaled by the
        // whole run's fullest bin, so their heights compare directly. The floor of 1 avoids 0 / 0
        // when all bins are empty.
        const auto yOf = [&](double count) {
            return bars.bottom() - static_cast<int>(std::lround(
                                       count / static_cast<double>(std::max<std::size_t>(most, 1)) *
                                       (bars.height() - 1)));
        };
        // A run whose values are all equal has no span to divide by, so everything falls on the
        // left edge.
        const auto xOf = [&](double value) {
            return bars.left() + static_cast<int>(std::lround(
                                     span > 0 ? (value - whole_->low) / span * bars.width() : 0));
        };
        // The count axis: its grid behind the bars.
        const auto countTicks =
            TickValues(0, static_cast<double>(most),
                       std::max(1.0, NiceStep(static_cast<double>(most), bars.height(), line + 6)));
        // The step is held at 1 or more because counts are whole numbers; a finer one would put
        // ticks at fractions of a field.
        for (const double t : countTicks) {
            const int y = yOf(t);
            p.setPen(QColor(228, 228, 228));
            p.drawLine(bars.left(), y, bars.right(), y);
            p.setPen(palette().windowText().color());
            p.drawText(QRect(0, y - line / 2, bars.left() - 4, line),
                       Qt::AlignRight | Qt::AlignVCenter, FormatAxisNumber(t));
        }
        const auto drawBars = [&](const ValueHistogram& h, QColor colour) {
            const double w =
                static_cast<double>(bars.width()) / static_cast<double>(h.counts.size());
            for (std::size_t k = 0; k < h.counts.size(); ++k) {
                // An empty bin has to be skipped: at count 0 the rectangle below would still be
                // one pixel high.
                if (h.counts[k] == 0)
                    continue;
                const int top = yOf(static_cast<double>(h.counts[k]));
                // Each edge is rounded from k * w, so rounding errors do not add up along the
                // axis. Three bins over 100 pixels have their edges at 0, 33, 67 and 100, and bars
                // 32, 33 and 32 wide with a pixel between them.
                const int x = bars.left() + static_cast<int>(std::lround(k * w));
                const int next = bars.left() + static_cast<int>(std::lround((k + 1) * w));
                // At least one pixel wide and, through the + 1, one high, so a bin with a single
                // field stays visible beside very full ones.
                p.fillRect(QRect(x, top, std::max(1, next - x - 1), bars.bottom() - top + 1),
                           colour);
            }
        };
        // The range's bars are painted second, since they would otherwise be hidden under the
        // taller ones. With no separate range to show, one set in a middle blue is drawn and the
        // heading leaves out its legend.
        drawBars(*whole_, part ? QColor(185, 205, 235) : QColor(80, 130, 200));
        if (part)
            drawBars(*range_, QColor(30, 80, 170));
        p.setPen(QColor(160, 160, 160));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
        // smaller rectangle.
        p.drawRect(bars.adjusted(0, 0, -1, -1));
        // The value axis: ticks on the charts' rule, a label's width apart.
        p.setPen(palette().windowText().color());
        if (span > 0) {
            // The highest value's label stands in for the width of them all. Others can be wider,
            // a negative one for instance, so the loop still checks for overlap.
            const double step = NiceStep(
                span, bars.width(), metrics.horizontalAdvance(FormatAxisNumber(whole_->high)) + 16);
            // The smallest int lets the first label through, and adding 4 to it cannot overflow.
            int lastRight = std::numeric_limits<int>::min();
            for (const double t : TickValues(whole_->low, whole_->high, step)) {
                const int x = xOf(t);
                p.drawLine(x, bars.bottom() + 1, x, bars.bottom() + 4);
                const QString label = FormatAxisNumber(t);
                const int w = metrics.horizontalAdvance(label);
                // Centred on its tick, but pushed inward at the ends so that it is not cut off by
                // the widget's edge.
                const int left = std::clamp(x - w / 2, 0, width() - w);
                // The tick is already drawn; only its label is dropped. After a label ending at
                // 100, one starting at 104 is left out and one at 105 is drawn.
                if (left <= lastRight + 4)
                    continue;
                lastRight = left + w;
                p.drawText(QRect(left, bars.bottom() + 5, w, line), Qt::AlignCenter, label);
            }
        } else {
            p.drawText(QRect(bars.left(), bars.bottom() + 5, bars.width(), line), Qt::AlignCenter,
                       QString::fromStdString(ValueText(whole_->low)));
        }
    }

  private:
    const std::optional<ValueHistogram>& whole_;
    const std::optional<ValueHistogram>& range_;
};

// The decimals a value's figures are shown with: four significant digits of its largest
// magnitude, so that a row's numbers line up on their point (the copied text keeps them
// whole).
int DecimalsOf(const ValueStats& s) {
    if (!s.min || !s.max)
        return 0;
    const double m = std::max(std::fabs(*s.min), std::fabs(*s.max));
    // The logarithm of 0 is minus infinity, which cannot be turned into an int.
    if (m == 0)
        return 0;
    // Digits before the point: 312.5 has 3 and gets 1 decimal; 0.042 comes to -1 and gets 5; 25000
    // has 5 and is held at 0 decimals.
    const int digits = static_cast<int>(std::floor(std::log10(m))) + 1;
    return std::clamp(4 - digits, 0, 6);
}

QString Figure(const std::optional<double>& v, int decimals) {
    if (!v)
        return QStringLiteral("–");
    // Fixed notation would spell out every digit of a huge number and widen the column.
    if (!std::isfinite(*v) || std::fabs(*v) >= 1e12)
        return QString::fromStdString(ValueText(*v));
    // A small negative rounds to "-0.00": shown without the sign.
    const QString text = QString::number(*v, 'f', decimals);
    return text.startsWith(u'-') && text.toDouble() == 0 ? text.mid(1) : text;
}

}  // namespace

// The strip must not be null and must outlive the panel's use of it: it is read here and again at
// each refresh.
StatsPanel::StatsPanel(RunStrip* strip, QWidget* parent)
    : QWidget(parent),
      strip_(strip),
      work_(new BackgroundWork(std::chrono::milliseconds(250), this)) {
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(120);
    // A hidden panel does no work for a moving view; showEvent asks again, so it catches up once
    // it is seen.
    connect(settle_, &QTimer::timeout, this, [this] {
        if (isVisible())
            Refresh();
    });
    // A whole-run view's span also moves when the run grows, which the strip says.
    connect(strip_, &RunStrip::ViewChanged, this, &StatsPanel::RefreshSoon);
    // This only connects, so it may run before the boxes and the table exist; a Refresh here would
    // need them.
    SetFieldView(strip_->Field());
    setObjectName(QStringLiteral("StatsPanel"));
    scope_ = new QComboBox(this);
    scope_->setObjectName(QStringLiteral("StatsScope"));
    scope_->setAccessibleName(Utf8("统计范围"));
    // The items stand in the order of Scope: SetScope and WantedRange cast between the index and
    // the enum, so a new scope must take the same place in both.
    scope_->addItems({Utf8("整个运行"), Utf8("可见范围"), Utf8("选中段")});
    what_ = new QLabel(this);
    what_->setObjectName(QStringLiteral("StatsRange"));
    what_->setAccessibleName(Utf8("统计的范围"));
    QFont heading = what_->font();
    heading.setBold(true);
    what_->setFont(heading);
    // A worker that threw leaves the figures it was making unmade, and says why.
    connect(work_, &BackgroundWork::Failed, this, [this](const QString& message) {
        // Left set, the flag would make the next good result be thrown away and computed once
        // more.
        again_ = false;
        what_->setText(Utf8("统计失败：%1").arg(message));
    });
    differs_ = new QLabel(this);
    differs_->setObjectName(QStringLiteral("StatsDifferences"));
    differs_->setAccessibleName(Utf8("与对比运行的差异"));
    differs_->setWordWrap(true);
    differs_->hide();
    auto* copy = new QPushButton(Utf8("复制"), this);
    copy->setObjectName(QStringLiteral("StatsCopy"));
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("StatsTable"));
    table_->setAccessibleName(Utf8("统计"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The values' names are the rows' heads: they stay in sight as the figures scroll.
    table_->setColumnCount(10);
    // Show lists its cells in this order, after the name that goes to the row's head. A column
    // added here needs its cell in both cellsOf and differenceOf.
    table_->setHorizontalHeaderLabels({Utf8("数量"), Utf8("缺失"), Utf8("失败"), Utf8("最小"),
                                       Utf8("最大"), Utf8("平均"), Utf8("标准差"), Utf8("中位数"),
                                       QStringLiteral("5%"), QStringLiteral("95%")});
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    histogramValue_ = new QComboBox(this);
    histogramValue_->setObjectName(QStringLiteral("HistogramValue"));
    histogramValue_->setAccessibleName(Utf8("直方图的值"));
    for (const RunValue& v : values_)
        histogramValue_->addItem(QString::fromStdString(v.Name()));
    histogramView_ = new HistogramView(wholeHistogram_, histogram_, this);
    auto* histogramRow = new QHBoxLayout;
    histogramRow->addWidget(new QLabel(Utf8("直方图"), this));
    histogramRow->addWidget(histogramValue_, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(scope_);
    top->addWidget(what_, 1);
    top->addWidget(copy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(differs_);
    layout->addWidget(table_, 3);
    layout->addLayout(histogramRow);
    layout->addWidget(histogramView_, 1);
    // Connected after the boxes are filled: the first item added changes the current index, which
    // would call Refresh before the table and the chart exist.
    connect(scope_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(histogramValue_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Tsv()); });
}

StatsPanel::~StatsPanel() = default;

// Starting a running timer starts its wait over, so a drag that changes the view every few
// milliseconds leads to one computation, 120 ms after its last change.
void StatsPanel::RefreshSoon() {
    settle_->start();
}

void StatsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshSoon();
}

// The standard values come first, then the given ones whose names are not yet taken: of two named
// alike the first stays, and one named like a standard value is dropped.
void StatsPanel::SetValues(std::vector<RunValue> values) {
    std::vector<RunValue> all = StandardValues();
    std::unordered_set<std::string> seen;
    for (const RunValue& v : all)
        seen.insert(v.Name());
    for (const RunValue& v : values) {
        if (seen.insert(v.Name()).second)
            all.push_back(v);
    }
    if (all == values_)
        return;
    values_ = std::move(all);
    // Clearing and refilling the box changes its index, and each change would call Refresh on a
    // half-built list. One Refresh follows at the end instead.
    const QSignalBlocker quiet(histogramValue_);
    const int chosen = histogramValue_->currentIndex();
    histogramValue_->clear();
    for (const RunValue& v : values_)
        histogramValue_->addItem(QString::fromStdString(v.Name()));
    // The choice is kept by its row, not its name; a row past the new end falls back to the first
    // value.
    histogramValue_->setCurrentIndex(chosen < histogramValue_->count() ? chosen : 0);
    Refresh();
}

// The view must not be null, as later refreshes read the selection and the offset from it. The old
// connection goes first, or changes of a view no longer shown would still trigger work.
void StatsPanel::SetFieldView(FieldView* view) {
    if (view == view_)
        return;
    disconnect(viewChanges_);
    view_ = view;
    viewChanges_ = connect(view_, &FieldView::Changed, this, [this](const FieldView::Change& c) {
        if (c.parts & (FieldView::SpanPart | FieldView::SelectionPart))
            RefreshSoon();
        // The offset only moves the second run's stretch, so without a second run no figure
        // depends on it.
        if (c.Has(FieldView::OffsetPart) && comparison_ != nullptr)
            Refresh();
    });
}

void StatsPanel::SetComparison(std::shared_ptr<const RunModel> model) {
    if (model == comparison_)
        return;
    // A worker under way holds its own pointer to the former model, so replacing it here does not
    // pull the data from under it.
    comparison_ = std::move(model);
    Refresh();
}

// The differences come from the strip, found against the strip's own second run, so strip and
// panel must be given the same one. The end is exclusive and widened to 64 bits, so a range ending
// at the largest int32 does not overflow.
void StatsPanel::ShowDifferences(NumberRange range) {
    differs_->setVisible(comparison_ != nullptr);
    if (comparison_ == nullptr) {
        differs_->clear();
        return;
    }
    const auto here =
        DifferencesIn(strip_->Differences(), range.first, std::int64_t{range.last} + 1);
    differs_->setText(DifferencesSummary(here));
}

// Works through the box's signal, which calls Refresh; setting the row already chosen does
// nothing. SetScope behaves alike.
void StatsPanel::SetHistogramValue(int row) {
    histogramValue_->setCurrentIndex(row);
}

void StatsPanel::SetScope(Scope scope) {
    scope_->setCurrentIndex(static_cast<int>(scope));
}

// Both ends of the result are inclusive. None means there is nothing to compute: no model, an
// empty one, a run without ends, or no selection.
std::optional<NumberRange> StatsPanel::WantedRange() const {
    const RunModel* model = strip_->Model();
    if (model == nullptr || model->Size() == 0)
        return std::nullopt;
    switch (static_cast<Scope>(scope_->currentIndex())) {
        case Scope::WholeRun:
            if (const auto ends = model->Ends())
                return NumberRange{ends->first, ends->second};
            return std::nullopt;
        case Scope::Visible: {
            const auto [from, to] = strip_->View();
            const auto clamp = [](double v) {
                return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
            };
            // The view is half open and may cut through fields: 10.4 to 20.3 gives 10 to 20, while
            // 10.4 to 20.0 gives 10 to 19. Clamping comes before the cast, because casting a
            // double outside int32 is undefined.
            return NumberRange{clamp(std::floor(from)), clamp(std::ceil(to) - 1)};
        }
        case Scope::Selection:
            if (const auto s = view_->Selection())
                return NumberRange{s->first, s->second};
            return std::nullopt;
    }
    return std::nullopt;
}

void StatsPanel::Refresh() {
    const auto range = WantedRange();
    // Raised before the range is looked at, so that figures still in the making are outdated even
    // when no range is left to replace them.
    ++generation_;
    if (!range) {
        what_->setText(scope_->currentIndex() == static_cast<int>(Scope::Selection)
                           ? Utf8("在运行全程上按住 Shift 拖动选出一段")
                           : Utf8("还没有运行"));
        table_->setRowCount(0);
        // Without a shown range Text and Tsv return nothing, although stats_ keeps its last
        // figures.
        shownRange_.reset();
        histogram_.reset();
        wholeHistogram_.reset();
        histogramView_->update();
        return;
    }
    what_->setText(Utf8("第 %1 – %2 场，计算中…").arg(range->first).arg(range->last));
    // One worker at a time: a busy one's figures are stale now; the newest ask is taken up
    // when it is done.
    if (work_->Running()) {
        // A flag, not a queue: ten changes while the worker is busy lead to one more computation,
        // with the settings as they are by then.
        again_ = true;
        return;
    }
    // The model is shared with the window and only read here.
    std::shared_ptr<const RunModel> model = strip_->SharedModel();
    // A box without a current item gives -1, taken as the first value; values_ must therefore not
    // be empty.
    const RunValue shownValue =
        values_[static_cast<std::size_t>(std::max(0, histogramValue_->currentIndex()))];
    // The worker's body touches no widget and no member: range, values and offset are copies from
    // the moment of asking. The panel's pointer is only passed on to the closure it returns.
    work_->Start([this, model, range = *range, generation = generation_, shownValue,
                  values = values_, comparison = comparison_,
                  offset = view_->ComparisonOffset()]() -> BackgroundWork::Result {
        auto stats =
            std::make_shared<std::vector<ValueStats>>(RunStatistics(*model, range, values));
        // The same stretch of the second run: its numbers are this run's less the offset.
        auto theirs = std::make_shared<std::vector<ValueStats>>();
        // With an offset of 5, field 100 here is compared with the second run's field 95. The
        // subtraction is done in 64 bits and clamped so that it cannot wrap. Without a second run
        // the list stays empty, which Show takes as the sign to leave out the comparison rows.
        if (comparison != nullptr) {
            const auto moved = [offset](std::int32_t f) {
                return static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(std::int64_t{f} - offset, INT32_MIN, INT32_MAX));
            };
            *theirs = RunStatistics(*comparison, {moved(range.first), moved(range.last)}, values);
        }
        const auto ends = model->Ends();
        auto histogram = std::make_shared<std::optional<HistogramPair>>(
            ends ? MakeHistograms(*model, {ends->first, ends->second}, range, shownValue)
                 : std::nullopt);
        // On the window's thread, while the panel lives.
        return [this, generation, range, offset, stats, theirs, histogram] {
            // These figures were overtaken by a newer ask, so they are dropped unseen. The flag is
            // cleared before the call because Refresh may set it again.
            if (std::exchange(again_, false)) {
                Refresh();
                return;
            }
            Show(generation, range, offset, std::move(*stats), std::move(*theirs),
                 std::move(*histogram));
        };
    });
}

void StatsPanel::Show(unsigned generation, NumberRange range, std::int64_t offset,
                      std::vector<ValueStats> stats, std::vector<ValueStats> theirs,
                      std::optional<HistogramPair> histogram) {
    // Catches what the flag does not: when the range vanished while the worker ran, Refresh
    // emptied the panel without setting again_, and late figures must not fill it again.
    if (generation != generation_)
        return;
    stats_ = std::move(stats);
    theirs_ = std::move(theirs);
    wholeHistogram_ = histogram ? std::optional(histogram->whole) : std::nullopt;
    histogram_ = histogram ? histogram->range : std::nullopt;
    histogramView_->update();
    shownRange_ = range;
    // The scope's name is read now, yet fits the range: choosing another scope would have raised
    // generation_. Both ends count, so fields 100 to 149 are 50.
    const QString span = Utf8("%1：第 %2 – %3 场 · %4 场")
                             .arg(scope_->currentText())
                             .arg(range.first)
                             .arg(range.last)
                             .arg(std::int64_t{range.last} - range.first + 1);
    QString said = span;
    // While the run is surveyed its figures are of the records read so far.
    if (!stats_.empty() && stats_.front().pending > 0)
        said += Utf8("；概况进行中，%1 场尚未读取").arg(stats_.front().pending);
    if (!theirs_.empty())
        said += Utf8("；对比运行偏移 %1 场，差 = 本运行 − 对比运行").arg(offset);
    what_->setText(said);
    ShowDifferences(range);
    const auto cellsOf = [](const QString& name, const ValueStats& s, int decimals) {
        return QStringList{name,
                           QString::number(s.count),
                           QString::number(s.missing),
                           QString::number(s.failing),
                           Figure(s.min, decimals),
                           Figure(s.max, decimals),
                           Figure(s.mean, decimals),
                           Figure(s.sd, decimals),
                           Figure(s.median, decimals),
                           Figure(s.p5, decimals),
                           Figure(s.p95, decimals)};
    };
    // A figure's difference where both runs have it; counts as signed numbers.
    const auto differenceOf = [](const QString& name, const ValueStats& a, const ValueStats& b,
                                 int decimals) {
        // The difference of two figures, not a figure of field-by-field differences: the row's
        // median is one median less the other.
        const auto less = [decimals](const std::optional<double>& x,
                                     const std::optional<double>& y) {
            return x && y ? Figure(*x - *y, decimals) : QStringLiteral("–");
        };
        // Signed before subtracting: 3 less 5 has to read -2, and would wrap to a huge number in
        // size_t.
        const auto count = [](std::size_t x, std::size_t y) {
            return QString::number(static_cast<long long>(x) - static_cast<long long>(y));
        };
        return QStringList{name,
                           count(a.count, b.count),
                           count(a.missing, b.missing),
                           count(a.failing, b.failing),
                           less(a.min, b.min),
                           less(a.max, b.max),
                           less(a.mean, b.mean),
                           less(a.sd, b.sd),
                           less(a.median, b.median),
                           less(a.p5, b.p5),
                           less(a.p95, b.p95)};
    };
    std::vector<QStringList> rows;
    for (std::size_t k = 0; k < stats_.size(); ++k) {
        const QString name = QString::fromStdString(stats_[k].value.Name());
        int decimals = DecimalsOf(stats_[k]);
        // Both lists were made from the same values in the same order, so k names the same value
        // in each. Its three rows share the finer setting: 312.5 here asks for 1 decimal, 42.31
        // there for 2, and all get 2.
        if (k < theirs_.size())
            decimals = std::max(decimals, DecimalsOf(theirs_[k]));
        rows.push_back(cellsOf(name, stats_[k], decimals));
        if (k < theirs_.size()) {
            rows.push_back(cellsOf(Utf8("%1（对比）").arg(name), theirs_[k], decimals));
            rows.push_back(differenceOf(Utf8("%1 差").arg(name), stats_[k], theirs_[k], decimals));
        }
    }
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& cells = rows[static_cast<std::size_t>(r)];
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(cells.front()));
        for (int c = 1; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // One column to the left, as cell 0 became the row's head. The table owns its items
            // and deletes those it replaces.
            table_->setItem(r, c - 1, item);
        }
    }
    // Sent only when figures reached the table, not for results dropped as stale nor when Refresh
    // emptied it.
    emit Shown();
}

// Speaks of the figures last shown, with their own range, even while newer ones are being
// computed.
QString StatsPanel::Text() const {
    if (!shownRange_)
        return {};
    return QString::fromStdString(StatsText(stats_, *shownRange_, false, theirs_));
}

QString StatsPanel::Tsv() const {
    // Figures whole, as the command line prints them: the table rounds them for the eye.
    if (!shownRange_)
        return {};
    return QString::fromStdString(StatsText(stats_, *shownRange_, true, theirs_));
}

}  // namespace smartcar

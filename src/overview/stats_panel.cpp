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
#include <unordered_set>
#include <utility>

#include "controls/utf8.h"
#include "runs/value_text.h"

namespace smartcar {

namespace {

constexpr int kBins = 30;

// Bars of a histogram, its least and greatest value under them.
class HistogramView : public QWidget {
  public:
    HistogramView(const std::optional<ValueHistogram>& histogram, QWidget* parent)
        : QWidget(parent), histogram_(histogram) {
        setMinimumHeight(90);
        setAccessibleName(QString::fromUtf8("直方图"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!histogram_)
            return;
        const auto& counts = histogram_->counts;
        const std::size_t most = *std::max_element(counts.begin(), counts.end());
        const QRect bars = rect().adjusted(4, 4, -4, -18);
        const double w = static_cast<double>(bars.width()) / static_cast<double>(counts.size());
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const int h =
                most == 0
                    ? 0
                    : static_cast<int>(std::lround(static_cast<double>(counts[k]) /
                                                   static_cast<double>(most) * bars.height()));
            const int x = bars.left() + static_cast<int>(std::lround(k * w));
            const int next = bars.left() + static_cast<int>(std::lround((k + 1) * w));
            p.fillRect(QRect(x, bars.bottom() - h + 1, std::max(1, next - x - 1), h),
                       QColor(80, 130, 200));
        }
        p.setPen(palette().windowText().color());
        p.drawText(QRect(4, height() - 16, width() / 2, 14), Qt::AlignLeft,
                   QString::fromStdString(ValueText(histogram_->low)));
        p.drawText(QRect(width() / 2, height() - 16, width() / 2 - 4, 14), Qt::AlignRight,
                   QString::fromStdString(ValueText(histogram_->high)));
    }

  private:
    const std::optional<ValueHistogram>& histogram_;
};

QString Figure(const std::optional<double>& v) {
    return v ? QString::fromStdString(ValueText(*v)) : QStringLiteral("–");
}

}  // namespace

StatsPanel::StatsPanel(RunStrip* strip, QWidget* parent)
    : QWidget(parent),
      strip_(strip),
      work_(new BackgroundWork(std::chrono::milliseconds(250), this)) {
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(120);
    connect(settle_, &QTimer::timeout, this, [this] {
        if (isVisible())
            Refresh();
    });
    connect(strip_, &RunStrip::ViewChanged, this, &StatsPanel::RefreshSoon);
    connect(strip_, &RunStrip::SelectionChanged, this, &StatsPanel::RefreshSoon);
    setObjectName(QStringLiteral("StatsPanel"));
    scope_ = new QComboBox(this);
    scope_->setObjectName(QStringLiteral("StatsScope"));
    scope_->setAccessibleName(Utf8("统计范围"));
    scope_->addItems({Utf8("整个运行"), Utf8("可见范围"), Utf8("选中段")});
    what_ = new QLabel(this);
    what_->setObjectName(QStringLiteral("StatsRange"));
    auto* copy = new QPushButton(Utf8("复制"), this);
    copy->setObjectName(QStringLiteral("StatsCopy"));
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("StatsTable"));
    table_->setAccessibleName(Utf8("统计"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setColumnCount(11);
    table_->setHorizontalHeaderLabels({Utf8("值"), Utf8("数量"), Utf8("缺失"), Utf8("失败"),
                                       Utf8("最小"), Utf8("最大"), Utf8("平均"), Utf8("标准差"),
                                       Utf8("中位数"), QStringLiteral("5%"),
                                       QStringLiteral("95%")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    histogramValue_ = new QComboBox(this);
    histogramValue_->setObjectName(QStringLiteral("HistogramValue"));
    histogramValue_->setAccessibleName(Utf8("直方图的值"));
    for (const RunValue& v : values_)
        histogramValue_->addItem(QString::fromStdString(v.Name()));
    histogramView_ = new HistogramView(histogram_, this);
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
    layout->addWidget(table_, 3);
    layout->addLayout(histogramRow);
    layout->addWidget(histogramView_, 1);
    connect(scope_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(histogramValue_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(Tsv()); });
}

StatsPanel::~StatsPanel() = default;

void StatsPanel::RefreshSoon() {
    settle_->start();
}

void StatsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshSoon();
}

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
    const QSignalBlocker quiet(histogramValue_);
    const int chosen = histogramValue_->currentIndex();
    histogramValue_->clear();
    for (const RunValue& v : values_)
        histogramValue_->addItem(QString::fromStdString(v.Name()));
    histogramValue_->setCurrentIndex(chosen < histogramValue_->count() ? chosen : 0);
    Refresh();
}

void StatsPanel::SetComparison(std::shared_ptr<const RunModel> model, std::int64_t offset) {
    if (model == comparison_ && offset == offset_)
        return;
    comparison_ = std::move(model);
    offset_ = offset;
    Refresh();
}

void StatsPanel::SetHistogramValue(int row) {
    histogramValue_->setCurrentIndex(row);
}

void StatsPanel::SetScope(Scope scope) {
    scope_->setCurrentIndex(static_cast<int>(scope));
}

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
            return NumberRange{clamp(std::floor(from)), clamp(std::ceil(to) - 1)};
        }
        case Scope::Selection:
            if (const auto s = strip_->Selection())
                return NumberRange{s->first, s->second};
            return std::nullopt;
    }
    return std::nullopt;
}

void StatsPanel::Refresh() {
    const auto range = WantedRange();
    ++generation_;
    if (!range) {
        what_->setText(scope_->currentIndex() == static_cast<int>(Scope::Selection)
                           ? Utf8("在运行全程上按住 Shift 拖动选出一段")
                           : Utf8("还没有运行"));
        table_->setRowCount(0);
        shownRange_.reset();
        histogram_.reset();
        histogramView_->update();
        return;
    }
    what_->setText(Utf8("第 %1 – %2 场，计算中…").arg(range->first).arg(range->last));
    // One worker at a time: a busy one's figures are stale now; the newest ask is taken up
    // when it is done.
    if (work_->Running()) {
        again_ = true;
        return;
    }
    // The model is shared with the window and only read here.
    std::shared_ptr<const RunModel> model = strip_->SharedModel();
    const RunValue shownValue =
        values_[static_cast<std::size_t>(std::max(0, histogramValue_->currentIndex()))];
    work_->Start([this, model, range = *range, generation = generation_, shownValue,
                  values = values_, comparison = comparison_,
                  offset = offset_]() -> BackgroundWork::Result {
        auto stats =
            std::make_shared<std::vector<ValueStats>>(RunStatistics(*model, range, values));
        // The same stretch of the second run: its numbers are this run's less the offset.
        auto theirs = std::make_shared<std::vector<ValueStats>>();
        if (comparison != nullptr) {
            const auto moved = [offset](std::int32_t f) {
                return static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(std::int64_t{f} - offset, INT32_MIN, INT32_MAX));
            };
            *theirs = RunStatistics(*comparison, {moved(range.first), moved(range.last)}, values);
        }
        auto histogram = std::make_shared<std::optional<ValueHistogram>>(
            MakeHistogram(*model, range, shownValue, kBins));
        // On the window's thread, while the panel lives.
        return [this, generation, range, stats, theirs, histogram] {
            if (std::exchange(again_, false)) {
                Refresh();
                return;
            }
            Show(generation, range, std::move(*stats), std::move(*theirs), std::move(*histogram));
        };
    });
}

void StatsPanel::Show(unsigned generation, NumberRange range, std::vector<ValueStats> stats,
                      std::vector<ValueStats> theirs, std::optional<ValueHistogram> histogram) {
    if (generation != generation_)
        return;
    stats_ = std::move(stats);
    theirs_ = std::move(theirs);
    histogram_ = std::move(histogram);
    histogramView_->update();
    shownRange_ = range;
    if (theirs_.empty()) {
        what_->setText(Utf8("第 %1 – %2 场").arg(range.first).arg(range.last));
    } else {
        what_->setText(Utf8("第 %1 – %2 场；对比运行偏移 %3 场，差 = 本运行 − 对比运行")
                           .arg(range.first)
                           .arg(range.last)
                           .arg(offset_));
    }
    const auto cellsOf = [](const QString& name, const ValueStats& s) {
        return QStringList{name,
                           QString::number(s.count),
                           QString::number(s.missing),
                           QString::number(s.failing),
                           Figure(s.min),
                           Figure(s.max),
                           Figure(s.mean),
                           Figure(s.sd),
                           Figure(s.median),
                           Figure(s.p5),
                           Figure(s.p95)};
    };
    // A figure's difference where both runs have it; counts as signed numbers.
    const auto differenceOf = [](const QString& name, const ValueStats& a, const ValueStats& b) {
        const auto less = [](const std::optional<double>& x, const std::optional<double>& y) {
            return x && y ? Figure(*x - *y) : QStringLiteral("–");
        };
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
        rows.push_back(cellsOf(name, stats_[k]));
        if (k < theirs_.size()) {
            rows.push_back(cellsOf(Utf8("%1（对比）").arg(name), theirs_[k]));
            rows.push_back(differenceOf(Utf8("%1 差").arg(name), stats_[k], theirs_[k]));
        }
    }
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& cells = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    emit Shown();
}

QString StatsPanel::Tsv() const {
    if (!shownRange_)
        return {};
    if (theirs_.empty())
        return QString::fromStdString(StatsText(stats_, *shownRange_, true));
    // With a second run, the table as it stands, under the same heads as without.
    QString text =
        QStringLiteral("value\tcount\tmissing\tfailing\tmin\tmax\tmean\tsd\tmedian\tp5\tp95\n");
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c)
            cells << table_->item(r, c)->text();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace smartcar

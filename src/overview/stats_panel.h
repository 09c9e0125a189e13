#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "controls/background_work.h"
#include "run_strip.h"
#include "runs/run_stats.h"
#include "runs/stats_text.h"

namespace smartcar {

// 统计: the figures of each value (count, missing, failing, minimum, maximum, mean,
// standard deviation, median, 5th and 95th percentiles) over the whole run, the strip's
// visible span or its selected range; copied as tab-separated text; a histogram of one
// of the values. Worked out off the window's thread (BackgroundWork), one at a time: a
// change while one works is taken up when it is done (only the newest).
class StatsPanel : public QWidget {
    Q_OBJECT
  public:
    StatsPanel(RunStrip* strip, QWidget* parent = nullptr);
    ~StatsPanel() override;

    enum class Scope { WholeRun, Visible, Selection };
    void SetScope(Scope scope);
    // Works the figures out again (the model, the view or the selection changed).
    void Refresh();
    // The same a moment after what it depends on settles (the strip's view and selection,
    // the panel shown), while it is shown.
    void RefreshSoon();

    QTableWidget* Table() const { return table_; }
    // The histograms shown of the value chosen under the table: the range's, on the bins of
    // the whole run's; none while there is none.
    const std::optional<ValueHistogram>& Histogram() const { return histogram_; }
    const std::optional<ValueHistogram>& WholeHistogram() const { return wholeHistogram_; }
    void SetHistogramValue(int row);
    // The values shown: the record's own, then those of the plots not among them.
    void SetValues(std::vector<RunValue> values);
    const std::vector<RunValue>& Values() const { return values_; }
    // The view whose span, selection and comparison offset the figures follow; the strip's
    // until another is given.
    void SetFieldView(FieldView* view);
    // A second run, its field g at g + the view's offset: each value's figures over the same
    // stretch of that run follow the run's own, then the differences (this run's less the
    // other's).
    void SetComparison(std::shared_ptr<const RunModel> model);
    // With a comparison run: how many fields of the range shown differ from it, by value.
    QString DifferencesText() const { return differs_->text(); }
    QString Tsv() const;
    // The same aligned in columns, as `smartcar-records stats` prints it.
    QString Text() const;
    // The range the figures shown are of; none before the first are shown.
    std::optional<NumberRange> Range() const { return shownRange_; }

  signals:
    void Shown();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::optional<NumberRange> WantedRange() const;
    void ShowDifferences(NumberRange range);
    void Show(unsigned generation, NumberRange range, std::int64_t offset,
              std::vector<ValueStats> stats, std::vector<ValueStats> theirs,
              std::optional<HistogramPair> histogram);

    RunStrip* strip_;
    FieldView* view_ = nullptr;
    QMetaObject::Connection viewChanges_;
    QComboBox* scope_;
    QLabel* what_;
    QLabel* differs_;  // the fields that differ from the comparison run, by value
    QTableWidget* table_;
    QComboBox* histogramValue_;
    QWidget* histogramView_;
    std::optional<ValueHistogram> histogram_;
    std::optional<ValueHistogram> wholeHistogram_;
    std::vector<ValueStats> stats_;
    std::vector<ValueStats> theirs_;
    std::vector<RunValue> values_ = StandardValues();
    std::shared_ptr<const RunModel> comparison_;
    std::optional<NumberRange> shownRange_;
    unsigned generation_ = 0;
    BackgroundWork* work_;
    QTimer* settle_;
    bool again_ = false;  // asked for again while a worker was busy
};

}  // namespace smartcar

#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <thread>

#include "overview/run_strip.h"
#include "runs/run_stats.h"

namespace smartcar {

// 统计: the figures of each value (count, missing, failing, minimum, maximum, mean,
// standard deviation, median, 5th and 95th percentiles) over the whole run, the strip's
// visible span or its selected range; copied as tab-separated text; a histogram of one
// of the values. Worked out on a thread
// of its own, so a long run never holds the window.
class StatsPanel : public QWidget {
    Q_OBJECT
  public:
    StatsPanel(RunStrip* strip, QWidget* parent = nullptr);
    ~StatsPanel() override;

    enum class Scope { WholeRun, Visible, Selection };
    void SetScope(Scope scope);
    // Works the figures out again (the model, the view or the selection changed).
    void Refresh();

    QTableWidget* Table() const { return table_; }
    // The histogram shown of the value chosen under the table; none while there is none.
    const std::optional<ValueHistogram>& Histogram() const { return histogram_; }
    void SetHistogramValue(int row);
    QString Tsv() const;
    // The range the figures shown are of; none before the first are shown.
    std::optional<NumberRange> Range() const { return shownRange_; }

  signals:
    void Shown();

  private:
    std::optional<NumberRange> WantedRange() const;
    void Show(unsigned generation, NumberRange range, std::vector<ValueStats> stats,
              std::optional<ValueHistogram> histogram);

    RunStrip* strip_;
    QComboBox* scope_;
    QLabel* what_;
    QTableWidget* table_;
    QComboBox* histogramValue_;
    QWidget* histogramView_;
    std::optional<ValueHistogram> histogram_;
    std::vector<ValueStats> stats_;
    std::optional<NumberRange> shownRange_;
    unsigned generation_ = 0;
    std::thread worker_;
};

}  // namespace smartcar

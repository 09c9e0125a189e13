#pragma once

#include <QObject>
#include <QStatusBar>
#include <cstdint>
#include <memory>
#include <optional>

#include "overview/run_strip.h"
#include "overview/stats_panel.h"
#include "plot_panels.h"
#include "survey_job.h"

namespace smartcar {

// 文件 → 打开对比运行…: a second run laid over every plot, as the strip's lane 对比 and
// beside this run's figures in 统计, aligned on the first field each run moves in; moving
// it on one plot moves it everywhere. The window's own run stays as it is.
class ComparisonRun : public QObject {
    Q_OBJECT
  public:
    ComparisonRun(PlotPanels* plots, RunStrip* strip, StatsPanel* stats, QStatusBar* status,
                  QObject* parent);

    // Surveys the run folder (found already) and lays it over everything once surveyed,
    // at the offset given (a replay: 0), else at the one that lines the runs up.
    void Open(const QString& folder, std::optional<std::int64_t> offset = std::nullopt);
    // None takes the second run away from everything.
    void Set(std::shared_ptr<const RunModel> model,
             std::optional<std::int64_t> offset = std::nullopt);
    void SetOffset(std::int64_t offset);
    SurveyJob* Survey() const { return survey_; }
    // The run laid over everything, once surveyed; empty while none.
    QString Folder() const { return model_ != nullptr ? folder_ : QString(); }
    // Its field g stands beside this run's g + Offset().
    std::int64_t Offset() const;

  signals:
    // A run laid over everything, taken away, or moved.
    void Changed();

  private:
    PlotPanels* plots_;
    RunStrip* strip_;
    StatsPanel* stats_;
    QStatusBar* status_;
    SurveyJob* survey_;
    std::shared_ptr<const RunModel> model_;
    QString folder_;
};

}  // namespace smartcar

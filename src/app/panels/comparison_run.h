#pragma once

#include <QObject>
#include <QStatusBar>
#include <cstdint>
#include <memory>
#include <optional>

#include "overview/run_strip.h"
#include "overview/stats_panel.h"
#include "plot_panels.h"
#include "session/run_session.h"
#include "session/survey_job.h"

namespace smartcar {

// 文件 → 打开对比运行…: the session's second run laid over every plot, as the strip's lane
// 对比 and beside this run's figures in 统计, aligned on the first field each run moves in;
// moving it on one plot moves it everywhere. The window's own run stays as it is.
class ComparisonRun : public QObject {
    Q_OBJECT
  public:
    ComparisonRun(RunSession* session, PlotPanels* plots, RunStrip* strip, StatsPanel* stats,
                  QStatusBar* status, QObject* parent);

    // Surveys the run folder (found already) and lays it over everything once surveyed,
    // at the offset given (a replay: 0), else at the one that lines the runs up.
    void Open(const QString& folder, std::optional<std::int64_t> offset = std::nullopt);
    void SetOffset(std::int64_t offset) { session_->SetComparisonOffset(offset); }
    SurveyJob* Survey() const { return session_->ComparisonSurveying(); }
    // The run laid over everything, once surveyed; empty while none.
    QString Folder() const { return session_->ComparisonFolder(); }
    // Its field g stands beside this run's g + Offset().
    std::int64_t Offset() const { return session_->ComparisonOffset(); }

  signals:
    // A run laid over everything, taken away, or moved.
    void Changed();

  private:
    // A word in the status bar about the comparison, taken away with it.
    void Say(const QString& message, int ms);
    QString said_;
    // Everything that shows the second run shows the session's.
    void Show();

    RunSession* session_;
    PlotPanels* plots_;
    RunStrip* strip_;
    StatsPanel* stats_;
    QStatusBar* status_;
    std::shared_ptr<const RunModel> shown_;  // the model the plots were last given
    bool announce_ = false;                  // a run opened here: its offset is said once laid
};

}  // namespace smartcar

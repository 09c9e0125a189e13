/*
 * Lays a second run over the plots, the strip and the statistics, and keeps the three at one
 * offset. Open surveys the folder in a job; when that finishes, Set hands out the model and
 * SetOffset places it. The offset itself is kept by the plots, and Offset reads it back from the
 * first one.
 */
#include "comparison_run.h"

#include <QDir>
#include <QFileInfo>

#include "controls/utf8.h"

namespace smartcar {

ComparisonRun::ComparisonRun(PlotPanels* plots, RunStrip* strip, StatsPanel* stats,
                             QStatusBar* status, QObject* parent)
    : QObject(parent),
      plots_(plots),
      strip_(strip),
      stats_(stats),
      status_(status),
      survey_(new SurveyJob(this)) {
    connect(plots_, &PlotPanels::ComparisonOffsetChanged, this, &ComparisonRun::SetOffset);
    connect(plots_, &PlotPanels::ComparisonCloseRequested, this, [this] { Set(nullptr); });
    connect(survey_, &SurveyJob::Failed, this,
            [this](const QString& message) { status_->showMessage(message, 10000); });
}

void ComparisonRun::Open(const QString& folder, std::optional<std::int64_t> offset) {
    auto model = std::make_shared<RunModel>();
    plots_->FirstDock()->show();
    const QString shown = QDir::toNativeSeparators(folder);
    status_->showMessage(Utf8("对比运行 %1 概况…").arg(shown));
    // Each Open connects a handler holding its own model and folder. Without this, an earlier
    // handler would run again at the next finish and lay its older model over everything.
    disconnect(survey_, &SurveyJob::Finished, this, nullptr);
    connect(survey_, &SurveyJob::Finished, this, [this, model, shown, folder, offset] {
        // Set takes the run's name from folder_, so this comes first.
        folder_ = folder;
        Set(model, offset);
        status_->showMessage(Utf8("对比运行 %1，偏移 %2 场（右键菜单可改）")
                                 .arg(shown)
                                 .arg(plots_->First()->ComparisonOffset()),
                             10000);
    });
    survey_->Start(folder, model);
}

void ComparisonRun::Set(std::shared_ptr<const RunModel> model, std::optional<std::int64_t> offset) {
    model_ = std::move(model);
    // cleanPath drops a trailing slash: "/runs/a/" would otherwise give an empty file name instead
    // of "a".
    plots_->SetComparison(
        model_, model_ != nullptr ? QFileInfo(QDir::cleanPath(folder_)).fileName() : QString());
    if (model_ == nullptr) {
        strip_->SetComparison(nullptr, 0);
        stats_->SetComparison(nullptr, 0);
        emit Changed();
        return;
    }
    // The plots already hold the new model when they are asked for an offset; 0 serves when they
    // have none to propose.
    SetOffset(offset ? *offset : plots_->First()->AutomaticOffset().value_or(0));
}

std::int64_t ComparisonRun::Offset() const {
    return plots_->First()->ComparisonOffset();
}

// Also reached when the offset is changed on a plot, which is how the strip and the statistics
// follow it.
void ComparisonRun::SetOffset(std::int64_t offset) {
    plots_->SetComparisonOffset(offset);
    if (model_ != nullptr) {
        strip_->SetComparison(model_, offset);
        stats_->SetComparison(model_, offset);
    }
    emit Changed();
}

}  // namespace smartcar

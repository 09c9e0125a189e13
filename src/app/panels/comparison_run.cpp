/*
 * Keeps the plots, the strip and the statistics showing the session's second run, and passes an
 * offset moved on a plot back to the session. Open only asks the session; its signals do the rest.
 * ComparisonOpening arms the announcement, and ComparisonChanged or Closed leads to Show, which
 * reads the session's state afresh.
 */
#include "comparison_run.h"

#include <QDir>
#include <QFileInfo>

#include "controls/utf8.h"

namespace smartcar {

ComparisonRun::ComparisonRun(RunSession* session, PlotPanels* plots, RunStrip* strip,
                             StatsPanel* stats, QStatusBar* status, QObject* parent)
    : QObject(parent),
      session_(session),
      plots_(plots),
      strip_(strip),
      stats_(stats),
      status_(status) {
    // The offset moved on a plot (Alt+drag, its menu) is the session's.
    connect(strip_->Field(), &FieldView::Changed, session_, [this](const FieldView::Change& c) {
        // Ignored while there is no comparison, when Show itself sets the field's offset to 0.
        if (c.Has(FieldView::OffsetPart) && session_->ComparisonModel() != nullptr)
            session_->SetComparisonOffset(strip_->Field()->ComparisonOffset());
    });
    connect(plots_, &PlotPanels::ComparisonCloseRequested, session_, &RunSession::CloseComparison);
    connect(session_, &RunSession::ComparisonFailed, this, [this](const QString& message) {
        // Forgotten so that Show, which clears only the words held in said_, leaves the failure
        // message standing.
        said_.clear();
        status_->showMessage(message, 10000);
    });
    connect(session_, &RunSession::ComparisonOpening, this, [this](const QString& folder) {
        plots_->FirstDock()->show();
        announce_ = true;
        Say(Utf8("对比运行 %1 概况…").arg(QDir::toNativeSeparators(folder)), 0);
    });
    connect(session_, &RunSession::ComparisonChanged, this, &ComparisonRun::Show);
    // A run closed while its comparison was still surveyed: nothing more comes of it.
    connect(session_, &RunSession::Closed, this, &ComparisonRun::Show);
}

void ComparisonRun::Open(const QString& folder, std::optional<std::int64_t> offset) {
    session_->OpenComparison(folder, offset);
}

void ComparisonRun::Say(const QString& message, int ms) {
    said_ = message;
    status_->showMessage(message, ms);
}

void ComparisonRun::Show() {
    const auto model = session_->ComparisonModel();
    const std::int64_t offset = session_->ComparisonOffset();
    // A change of offset alone arrives with the same model, and the plots are then not given it
    // again.
    if (model != shown_) {
        shown_ = model;
        plots_->SetComparison(model, model != nullptr ? RunName(Folder()) : QString());
    }
    strip_->Field()->SetComparisonOffset(model != nullptr ? offset : 0);
    strip_->SetComparison(model);
    stats_->SetComparison(model);
    if (model != nullptr && announce_) {
        // Said once for each opening: later moves of the offset pass through here silently.
        announce_ = false;
        Say(Utf8("对比运行 %1，偏移 %2 场（右键菜单可改）")
                .arg(QDir::toNativeSeparators(Folder()))
                .arg(offset),
            10000);
    } else if (model == nullptr) {
        // Taken away (or its run closed while surveyed): what was said of it goes too.
        announce_ = false;
        // Cleared only while it is still the text on show, so a message from elsewhere stays.
        if (!said_.isEmpty() && status_->currentMessage() == said_)
            status_->clearMessage();
        said_.clear();
    }
    emit Changed();
}

}  // namespace smartcar

// The run open followed while it is written: files that land go into the model, the strip
// and the plots; 跟随最新 shows each new record.
#include <QDir>
#include <QStatusBar>
#include <QTimer>

#include "controls/utf8.h"
#include "main_window.h"
#include "runs/run_landing.h"
#include "runs/survey_report.h"

namespace smartcar {

void TForm1::BuildWatching() {
    WatchStatus = new QLabel(statusBar());
    WatchStatus->setObjectName(QStringLiteral("WatchStatus"));
    WatchStatus->setAccessibleName(Utf8("跟随写入"));
    WatchStatus->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(WatchStatus);
    FollowNewestAction = new QAction(Utf8("跟随最新(&W)"), this);
    FollowNewestAction->setCheckable(true);
    FollowNewestAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    addAction(FollowNewestAction);
    connect(FollowNewestAction, &QAction::toggled, this, [this](bool on) {
        followed_ = INT64_MIN;
        if (on)
            RunHandler("RunWatch", HandlerKind::Click, [this] { TakeLandings(); });
    });
    // A look back through the strip leaves follow mode; End comes back to it.
    connect(Strip, &RunStrip::ViewChanged, this, [this] {
        const auto newest = NewestLanded();
        if (FollowNewestAction->isChecked() && newest && !Strip->ShowsWholeRun() &&
            Strip->View().second < *newest + 1.0)
            FollowNewestAction->setChecked(false);
    });
    connect(Strip, &RunStrip::NewestAsked, this, [this] {
        if (Watching())
            FollowNewestAction->setChecked(true);
    });
    Report->Describe("RunWatch", Utf8("跟随写入"));
    Redraw = new QTimer(this);
    Redraw->setSingleShot(true);
    Redraw->setInterval(100);
    connect(Redraw, &QTimer::timeout, this, [this] {
        // The count in the status bar too: each change of it lays the status bar out anew.
        if (landed_ > 0) {
            const auto newest = NewestLanded();
            WatchStatus->setText(
                newest ? Utf8("新到 %1 个文件 · 最新第 %2 场").arg(landed_).arg(*newest)
                       : Utf8("新到 %1 个文件").arg(landed_));
        }
        // The run's health as the model now holds it, landed files and all.
        ShowRunStatus(QString::fromStdString(
            ModelSummary(*model_, survey_ != nullptr ? survey_->strayFiles.size() : 0)));
        Strip->ModelGrew();
        // A strip showing the whole run has grown with it; the plots show what it shows.
        const auto [from, to] = Strip->View();
        for (ValuePlot* plot : Plots) {
            plot->ModelGrew();
            plot->SetView(from, to);
        }
        // The statistics follow (one worker at a time takes up the newest ask).
        if (StatsDock->isVisible())
            Stats->Refresh();
    });
}

std::optional<std::int32_t> TForm1::NewestLanded() const {
    const std::int64_t newest = newest_.load();
    if (newest == INT64_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(newest);
}

void TForm1::StartWatching() {
    watcher_.reset();
    newest_ = INT64_MIN;
    landed_ = 0;
    rebuildWanted_ = false;
    followed_ = INT64_MIN;
    std::shared_ptr<RunModel> model = model_;
    // On the watcher's thread: the model is filled there, as the survey fills it, and the
    // window is told once for however many land before it looks.
    const auto landed = [this, model](const Landing& l) {
        const LandingEffect effect = ApplyLanding(*model, l);
        if (effect.surveyAgain)
            rebuildWanted_ = true;
        if (effect.record) {
            std::int64_t newest = newest_.load();
            while (*effect.record > newest && !newest_.compare_exchange_weak(newest, l.field)) {
            }
        }
        ++landed_;
        if (!landingPosted_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] { RunHandler("RunWatch", HandlerKind::Click, [this] { TakeLandings(); }); },
                Qt::QueuedConnection);
        }
    };
    const auto news = [this](WatchNews n) {
        QMetaObject::invokeMethod(
            this, [this, n] { ShowWatchNews(n); }, Qt::QueuedConnection);
    };
    const auto known = [model](std::int32_t field, bool picture) {
        const auto i = model->IndexOf(field);
        return i && (picture ? model->Picture(*i) != PictureState::Missing
                             : model->Record(*i) != RecordState::Missing);
    };
    // SMARTCAR_WATCH=poll lists the folders even where the file system says it is local
    // (a share mounted by a tool that does not say so).
    WatchOptions options;
    // The first listing of a long run takes a while: never on the window's thread.
    options.startInBackground = true;
    if (qEnvironmentVariable("SMARTCAR_WATCH") == QStringLiteral("poll"))
        options.mode = WatchOptions::Mode::Poll;
    watcher_ = std::make_unique<RunWatcher>(runFolder_.toStdString(), options, landed, news, known);
}

void TForm1::TakeLandings() {
    landingPosted_ = false;
    if (rebuildWanted_.exchange(false)) {
        // A field landed where the model has no room for it (before the newest, or past
        // its room): the run is surveyed again, the playheads and the view kept.
        SurveyRunFolder();
        return;
    }
    // The strip, the plots and the status bar show what landed a few times a second, not at
    // every field: the current field is what follows each one.
    if (!Redraw->isActive())
        Redraw->start();
    const auto newest = NewestLanded();
    if (!FollowNewestAction->isChecked() || !newest || *newest == followed_)
        return;
    followed_ = *newest;
    GoToField(*newest);
    Strip->KeepInView(*newest);
}

void TForm1::ShowWatchNews(WatchNews news) {
    switch (news) {
        case WatchNews::Notices:
            WatchStatus->setToolTip(Utf8("跟随写入：文件系统的变动通知"));
            break;
        case WatchNews::Polling:
            WatchStatus->setToolTip(
                Utf8("跟随写入：每半秒查看一次文件夹（这个文件系统不发变动通知）"));
            break;
        case WatchNews::Gone:
            WatchStatus->setText(Utf8("运行文件夹已不在（删除、移走或卸载），已显示的内容保留"));
            break;
        case WatchNews::Back:
            WatchStatus->setText(Utf8("运行文件夹又在了"));
            break;
    }
}

}  // namespace smartcar

#include "run_follower.h"

#include "controls/handler_dispatch.h"
#include "controls/utf8.h"
#include "runs/run_landing.h"

namespace smartcar {

RunFollower::RunFollower(RunStrip* strip, QObject* parent)
    : QObject(parent), strip_(strip), waker_(new ThreadWaker(this)) {
    connect(waker_, &ThreadWaker::Woken, this, &RunFollower::Woken);
    Status = new QLabel;
    Status->setObjectName(QStringLiteral("WatchStatus"));
    Status->setAccessibleName(Utf8("跟随写入"));
    Status->setTextFormat(Qt::PlainText);
    FollowNewestAction = new QAction(Utf8("跟随最新(&W)"), this);
    FollowNewestAction->setCheckable(true);
    FollowNewestAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(FollowNewestAction, &QAction::toggled, this, [this](bool on) {
        followed_ = INT64_MIN;
        if (on)
            RunHandler("RunWatch", HandlerKind::Click, [this] { TakeLandings(); });
    });
    // A look back through the strip leaves follow mode; End comes back to it.
    connect(strip_, &RunStrip::ViewChanged, this, [this] {
        const auto newest = NewestLanded();
        if (FollowNewestAction->isChecked() && newest && !strip_->ShowsWholeRun() &&
            strip_->View().second < *newest + 1.0)
            FollowNewestAction->setChecked(false);
    });
    connect(strip_, &RunStrip::NewestAsked, this, [this] {
        if (Watching())
            FollowNewestAction->setChecked(true);
    });
    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    redraw_->setInterval(100);
    connect(redraw_, &QTimer::timeout, this, [this] {
        if (landed_ > 0) {
            const auto newest = NewestLanded();
            Status->setText(newest ? Utf8("新到 %1 个文件 · 最新第 %2 场").arg(landed_).arg(*newest)
                                   : Utf8("新到 %1 个文件").arg(landed_));
        }
        emit Grown();
    });
}

RunFollower::~RunFollower() {
    Stop();
}

std::optional<std::int32_t> RunFollower::NewestLanded() const {
    const std::int64_t newest = newest_.load();
    if (newest == INT64_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(newest);
}

void RunFollower::Stop() {
    watcher_.reset();
}

void RunFollower::Start(const QString& folder, std::shared_ptr<RunModel> model) {
    watcher_.reset();
    newest_ = INT64_MIN;
    landed_ = 0;
    surveyWanted_ = false;
    followed_ = INT64_MIN;
    // On the watcher's thread: the model is filled there, as the survey fills it, and the
    // window is told once for however many land before it looks.
    const auto landed = [this, model](const Landing& l) {
        const LandingEffect effect = ApplyLanding(*model, l);
        if (effect.surveyAgain)
            surveyWanted_ = true;
        if (effect.record) {
            std::int64_t newest = newest_.load();
            while (*effect.record > newest &&
                   !newest_.compare_exchange_weak(newest, *effect.record)) {
            }
        }
        ++landed_;
        if (!landingPosted_.exchange(true))
            waker_->Wake();
    };
    const auto news = [this](WatchNews n) {
        const std::lock_guard lock(newsLock_);
        news_.push_back(n);
        waker_->Wake();
    };
    const auto known = [model](std::int32_t field, bool picture) {
        const auto i = model->IndexOf(field);
        return i && (picture ? model->Picture(*i) != PictureState::Missing
                             : model->Record(*i) != RecordState::Missing);
    };
    WatchOptions options;
    // The first listing of a long run takes a while: never on the window's thread.
    options.startInBackground = true;
    // SMARTCAR_WATCH=poll lists the folders even where the file system says it is local
    // (a share mounted by a tool that does not say so).
    if (qEnvironmentVariable("SMARTCAR_WATCH") == QStringLiteral("poll"))
        options.mode = WatchOptions::Mode::Poll;
    watcher_ = std::make_unique<RunWatcher>(folder.toStdString(), options, landed, news, known);
}

void RunFollower::Woken() {
    std::vector<WatchNews> news;
    {
        const std::lock_guard lock(newsLock_);
        news.swap(news_);
    }
    for (const WatchNews n : news)
        ShowNews(n);
    if (landingPosted_)
        RunHandler("RunWatch", HandlerKind::Click, [this] { TakeLandings(); });
}

void RunFollower::TakeLandings() {
    landingPosted_ = false;
    if (surveyWanted_.exchange(false)) {
        emit SurveyAgain();
        return;
    }
    // What shows the run draws what landed a few times a second, not at every field: the
    // current field is what follows each one.
    if (!redraw_->isActive())
        redraw_->start();
    const auto newest = NewestLanded();
    if (!FollowNewestAction->isChecked() || !newest || *newest == followed_)
        return;
    followed_ = *newest;
    emit NewestToShow(*newest);
}

void RunFollower::ShowNews(WatchNews news) {
    switch (news) {
        case WatchNews::Notices:
            Status->setToolTip(Utf8("跟随写入：文件系统的变动通知"));
            break;
        case WatchNews::Polling:
            Status->setToolTip(Utf8("跟随写入：每半秒查看一次文件夹（这个文件系统不发变动通知）"));
            break;
        case WatchNews::Gone:
            Status->setText(Utf8("运行文件夹已不在（删除、移走或卸载），已显示的内容保留"));
            break;
        case WatchNews::Back:
            Status->setText(Utf8("运行文件夹又在了"));
            break;
    }
}

}  // namespace smartcar

#include "run_following.h"

#include "controls/handler_dispatch.h"
#include "runs/run_landing.h"

namespace smartcar {

RunFollowing::RunFollowing(QObject* parent) : QObject(parent), waker_(new ThreadWaker(this)) {
    connect(waker_, &ThreadWaker::Woken, this, &RunFollowing::Woken);
    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    redraw_->setInterval(100);
    connect(redraw_, &QTimer::timeout, this, &RunFollowing::Grown);
}

RunFollowing::~RunFollowing() {
    Stop();
}

std::optional<std::int32_t> RunFollowing::NewestLanded() const {
    const std::int64_t newest = newest_.load();
    if (newest == INT64_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(newest);
}

void RunFollowing::Stop() {
    watcher_.reset();
    redraw_->stop();
}

void RunFollowing::Start(const QString& folder, std::shared_ptr<RunModel> model) {
    watcher_.reset();
    newest_ = INT64_MIN;
    landed_ = 0;
    surveyWanted_ = false;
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

void RunFollowing::Woken() {
    std::vector<WatchNews> news;
    {
        const std::lock_guard lock(newsLock_);
        news.swap(news_);
    }
    for (const WatchNews n : news)
        emit News(n);
    if (landingPosted_)
        RunHandler("RunWatch", HandlerKind::Click, [this] { TakeLandings(); });
}

void RunFollowing::TakeLandings() {
    landingPosted_ = false;
    if (surveyWanted_.exchange(false)) {
        emit SurveyAgain();
        return;
    }
    // What shows the run draws what landed a few times a second, not at every field: the
    // current field is what follows each one.
    if (!redraw_->isActive())
        redraw_->start();
    if (const auto newest = NewestLanded())
        emit Arrived(*newest);
}

}  // namespace smartcar

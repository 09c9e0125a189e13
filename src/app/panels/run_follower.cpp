/*
 * Turns the session's following signals into status text and, while the follow action is checked,
 * into requests to show the newest record. Follow is the one place that sends such a request, and
 * followed_ keeps it from asking twice running for the same field. The strip's signals switch the
 * action off and on.
 */
#include "run_follower.h"

#include "controls/handler_dispatch.h"
#include "controls/utf8.h"

namespace smartcar {

RunFollower::RunFollower(RunSession* session, RunStrip* strip, QObject* parent)
    : QObject(parent), session_(session), strip_(strip) {
    RunFollowing* following = session_->Following();
    Status = new QLabel;
    Status->setObjectName(QStringLiteral("WatchStatus"));
    Status->setAccessibleName(Utf8("跟随写入"));
    Status->setTextFormat(Qt::PlainText);
    FollowNewestAction = new QAction(Utf8("跟随最新(&W)"), this);
    FollowNewestAction->setCheckable(true);
    FollowNewestAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(FollowNewestAction, &QAction::toggled, this, [this](bool on) {
        // INT64_MIN equals no 32-bit field, so switching on shows the newest record at once, even
        // one shown before.
        followed_ = INT64_MIN;
        if (const auto newest = session_->Following()->NewestLanded(); on && newest)
            RunHandler("RunWatch", HandlerKind::Click, [this, field = *newest] { Follow(field); });
    });
    // A look back through the strip leaves follow mode; End comes back to it.
    connect(strip_, &RunStrip::ViewChanged, this, [this] {
        const auto newest = session_->Following()->NewestLanded();
        // Field n fills the strip from n to n + 1: with 800 the newest, a view ending at 800.5
        // leaves follow mode and one ending at 801 stays in it.
        if (FollowNewestAction->isChecked() && newest && !strip_->ShowsWholeRun() &&
            strip_->View().second < *newest + 1.0)
            FollowNewestAction->setChecked(false);
    });
    connect(strip_, &RunStrip::NewestAsked, this, [this] {
        // Checking the action runs the toggled handler above, which shows the newest record; if it
        // is checked already, nothing happens.
        if (Watching())
            FollowNewestAction->setChecked(true);
    });
    connect(following, &RunFollowing::Arrived, this, &RunFollower::Follow);
    connect(following, &RunFollowing::News, this, &RunFollower::ShowNews);
    connect(following, &RunFollowing::Grown, this, [this] {
        const std::uint64_t landed = session_->Following()->Landed();
        if (landed == 0)
            return;
        const auto newest = session_->Following()->NewestLanded();
        Status->setText(newest ? Utf8("新到 %1 个文件 · 最新第 %2 场").arg(landed).arg(*newest)
                               : Utf8("新到 %1 个文件").arg(landed));
    });
    // Another run (or the same surveyed again) is followed from its start.
    connect(session_, &RunSession::Opened, this, [this] { followed_ = INT64_MIN; });
}

void RunFollower::Follow(std::int32_t newest) {
    if (!FollowNewestAction->isChecked() || newest == followed_)
        return;
    // Set before the signal, so a slot that leads back here with the same field stops at the test
    // above.
    followed_ = newest;
    emit NewestToShow(newest);
}

// How the folder is watched goes into the tooltip and leaves the counts in sight. A folder gone or
// back replaces the text, until the next growth writes the counts again.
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

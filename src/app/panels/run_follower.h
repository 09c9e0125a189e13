#pragma once

#include <QAction>
#include <QLabel>
#include <QObject>
#include <cstdint>
#include <optional>

#include "overview/run_strip.h"
#include "session/run_session.h"

namespace smartcar {

// Following a run while it is written, as the window shows it: what has landed and how the
// folder is watched in the status bar, and 查看 → 跟随最新, which shows each new record as it
// lands (NewestToShow); a look back through the strip leaves it, End there comes back. The
// session follows the run; this only shows it.
class RunFollower : public QObject {
    Q_OBJECT
  public:
    RunFollower(RunSession* session, RunStrip* strip, QObject* parent);

    bool Watching() const { return session_->Following()->Watching(); }

    QAction* FollowNewestAction;
    // In the status bar: what has landed, how the folder is watched, a folder gone.
    QLabel* Status;

  signals:
    // Follow mode: the newest record, to be shown as a click on the strip shows a field.
    void NewestToShow(std::int32_t field);

  private:
    void Follow(std::int32_t newest);
    void ShowNews(WatchNews news);

    RunSession* session_;
    RunStrip* strip_;
    std::int64_t followed_ = INT64_MIN;  // the newest field follow mode has shown
};

}  // namespace smartcar

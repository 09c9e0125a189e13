#pragma once

#include <QAction>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/thread_waker.h"
#include "overview/run_strip.h"
#include "runs/run_model.h"
#include "runs/run_watch.h"

namespace smartcar {

// Following a run while it is written: its folders are watched once it is surveyed, what
// lands goes into the model on the watcher's thread, and the window is told a few times a
// second (Grown) rather than at every file. 查看 → 跟随最新 shows each new record as it
// lands (NewestToShow); a look back through the strip leaves it, End there comes back.
class RunFollower : public QObject {
    Q_OBJECT
  public:
    RunFollower(RunStrip* strip, QObject* parent);
    ~RunFollower() override;

    // Watches the run folder, filling `model` (the one just surveyed) with what lands.
    void Start(const QString& folder, std::shared_ptr<RunModel> model);
    void Stop();
    bool Watching() const { return watcher_ != nullptr; }
    // The newest record landed while watched; none before one has.
    std::optional<std::int32_t> NewestLanded() const;

    QAction* FollowNewestAction;
    // In the status bar: what has landed, how the folder is watched, a folder gone.
    QLabel* Status;

  signals:
    // A file landed where the model has no room for it: the run is to be surveyed again.
    void SurveyAgain();
    // Files landed since the last time: what shows the run is to draw it again.
    void Grown();
    // Follow mode: the newest record, to be shown as a click on the strip shows a field.
    void NewestToShow(std::int32_t field);

  private:
    // Woken from the watcher's thread: what it left in the atomics and under newsLock_.
    void Woken();
    void TakeLandings();
    void ShowNews(WatchNews news);

    RunStrip* strip_;
    QTimer* redraw_;
    // Filled on the watcher's thread, taken in on the window's.
    std::unique_ptr<RunWatcher> watcher_;
    std::atomic<bool> landingPosted_{false};
    std::atomic<bool> surveyWanted_{false};
    std::atomic<std::int64_t> newest_{INT64_MIN};
    std::atomic<std::uint64_t> landed_{0};
    std::int64_t followed_ = INT64_MIN;  // the newest field follow mode has shown
    ThreadWaker* waker_;
    std::mutex newsLock_;
    std::vector<WatchNews> news_;
};

}  // namespace smartcar

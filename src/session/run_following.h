#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/thread_waker.h"
#include "runs/run_model.h"
#include "runs/run_watch.h"

namespace smartcar {

// Following a run while it is written: its folders are watched once it is surveyed, what
// lands goes into the model on the watcher's thread, and listeners are told a few times a
// second (Grown) rather than at every file.
class RunFollowing : public QObject {
    Q_OBJECT
  public:
    explicit RunFollowing(QObject* parent = nullptr);
    ~RunFollowing() override;

    // Watches the run folder, filling `model` (the one just surveyed) with what lands.
    void Start(const QString& folder, std::shared_ptr<RunModel> model);
    void Stop();
    bool Watching() const { return watcher_ != nullptr; }
    // The newest record landed while watched; none before one has.
    std::optional<std::int32_t> NewestLanded() const;
    // Files landed since the watch started.
    std::uint64_t Landed() const { return landed_.load(); }

  signals:
    // A file landed where the model has no room for it: the run is to be surveyed again.
    void SurveyAgain();
    // Files landed since the last time: what shows the run is to draw it again.
    void Grown();
    // Files landed, the newest record among them; at once, not held back as Grown is.
    void Arrived(std::int32_t newest);
    void News(smartcar::WatchNews news);

  private:
    // Woken from the watcher's thread: what it left in the atomics and under newsLock_.
    void Woken();
    void TakeLandings();

    QTimer* redraw_;
    // Filled on the watcher's thread, taken in on the window's.
    std::unique_ptr<RunWatcher> watcher_;
    std::atomic<bool> landingPosted_{false};
    std::atomic<bool> surveyWanted_{false};
    std::atomic<std::int64_t> newest_{INT64_MIN};
    std::atomic<std::uint64_t> landed_{0};
    ThreadWaker* waker_;
    std::mutex newsLock_;
    std::vector<WatchNews> news_;
};

}  // namespace smartcar

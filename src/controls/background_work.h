#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "thread_waker.h"

namespace smartcar {

// Long work off the window's thread, the one way the window does it (the survey, the
// export, the statistics): the work runs on a thread of its own, its progress is read on a
// clock while it runs, and what it made is handed to the window's thread. The window never
// waits for a worker, not to cancel one, not when the owner goes: a worker whose result is
// no longer wanted (started again, dropped, or its owner gone) finishes alone and tells no
// one. Telling the work itself to stop is the caller's: it shares a flag with it.
class BackgroundWork : public QObject {
    Q_OBJECT
  public:
    // Run on the window's thread with what the work made; empty: nothing to hand over.
    using Result = std::function<void()>;
    // Run on the worker's thread.
    using Work = std::function<Result()>;
    // Done and total so far, read on the window's thread while the work runs.
    using Progress = std::function<std::pair<quint64, quint64>()>;

    explicit BackgroundWork(std::chrono::milliseconds progressEvery, QObject* parent = nullptr);
    ~BackgroundWork() override;

    // Starts `work`; the result of any work started before is no longer wanted.
    void Start(Work work, Progress progress = {});
    // The result of the work running is no longer wanted.
    void Drop();
    // Started and its result not yet handed over nor dropped.
    bool Running() const { return running_; }
    // Waits until every worker of the program has finished, wanted or not; the program
    // calls it before it ends (and it is called once more when it does).
    static void WaitForAll();

  signals:
    void Progressed(qulonglong done, qulonglong total);
    // The work threw instead of making its result; the message says what.
    void Failed(const QString& message);

  private:
    // On the window's thread: the results handed over since.
    void Deliver();
    void Stopped();

    // Where a worker hands its result: this object while it lives, no one after. The
    // results go through the channel's lock and the window is woken to take them
    // (ThreadWaker), so what a worker made is handed over where a thread checker sees it.
    struct Channel {
        std::mutex lock;
        ThreadWaker* to = nullptr;
        std::vector<std::pair<unsigned, Result>> ready;  // by the start they came from
        QString failure;  // set by a result on the window's thread: what a work threw
    };
    static void Post(Channel& channel, unsigned generation, Result result);
    std::shared_ptr<Channel> channel_;
    ThreadWaker* waker_;
    QTimer clock_;
    Progress progress_;
    unsigned generation_ = 0;
    bool running_ = false;
};

}  // namespace smartcar

#include "background_work.h"

#include <QDebug>
#include <QMetaMethod>
#include <condition_variable>
#include <thread>

#include "current_failure.h"

namespace smartcar {

namespace {

// The workers still running, waited for before the program ends: a worker left to finish
// alone must not still be running (its own threads with it) while the program is torn down.
struct Workers {
    std::mutex lock;
    std::condition_variable done;
    int running = 0;

    ~Workers() { WaitForAll(); }
    void WaitForAll() {
        std::unique_lock hold(lock);
        done.wait(hold, [this] { return running == 0; });
    }
};

Workers& AllWorkers() {
    static Workers workers;
    return workers;
}

}  // namespace

void BackgroundWork::WaitForAll() {
    AllWorkers().WaitForAll();
}

BackgroundWork::BackgroundWork(std::chrono::milliseconds progressEvery, QObject* parent)
    : QObject(parent), channel_(std::make_shared<Channel>()), waker_(new ThreadWaker(this)) {
    channel_->to = waker_;
    connect(waker_, &ThreadWaker::Woken, this, &BackgroundWork::Deliver);
    clock_.setInterval(progressEvery);
    connect(&clock_, &QTimer::timeout, this, [this] {
        if (progress_) {
            const auto [done, total] = progress_();
            emit Progressed(done, total);
        }
    });
}

BackgroundWork::~BackgroundWork() {
    // A worker posting now waits for this; one that posts later finds no one.
    const std::lock_guard lock(channel_->lock);
    channel_->to = nullptr;
    channel_->ready.clear();
}

void BackgroundWork::Start(Work work, Progress progress) {
    const unsigned generation = ++generation_;
    running_ = true;
    progress_ = std::move(progress);
    if (progress_)
        clock_.start();
    Workers& workers = AllWorkers();
    {
        const std::lock_guard hold(workers.lock);
        ++workers.running;
    }
    std::thread([channel = channel_, generation, work = std::move(work), &workers] {
        Result result;
        // The worker's edge: whatever the work throws is its failure, said on the window's
        // thread; nothing a worker meets ends the program.
        try {
            result = work();
        } catch (...) {
            result = [channel, message = QString::fromStdString(CurrentFailure())] {
                channel->failure = message;
            };
        }
        Post(*channel, generation, std::move(result));
        const std::lock_guard hold(workers.lock);
        if (--workers.running == 0)
            workers.done.notify_all();
    }).detach();
}

void BackgroundWork::Post(Channel& channel, unsigned generation, Result result) {
    // Held while posting, so the owner cannot go in between; a call queued to an owner that
    // went afterwards is dropped with it.
    const std::lock_guard lock(channel.lock);
    if (channel.to == nullptr)
        return;
    channel.ready.emplace_back(generation, std::move(result));
    channel.to->Wake();
}

void BackgroundWork::Deliver() {
    std::vector<std::pair<unsigned, Result>> ready;
    {
        const std::lock_guard lock(channel_->lock);
        ready.swap(channel_->ready);
    }
    for (auto& [generation, result] : ready) {
        if (generation != generation_)
            continue;  // started again or dropped since
        Stopped();
        if (result)
            result();
        if (!channel_->failure.isEmpty()) {
            const QString failure = std::exchange(channel_->failure, QString());
            if (isSignalConnected(QMetaMethod::fromSignal(&BackgroundWork::Failed)))
                emit Failed(failure);
            else
                qWarning().noquote() << failure;
        }
    }
}

void BackgroundWork::Drop() {
    ++generation_;
    Stopped();
}

void BackgroundWork::Stopped() {
    running_ = false;
    clock_.stop();
    progress_ = {};
}

}  // namespace smartcar

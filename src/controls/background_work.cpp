#include "background_work.h"

#include <thread>

namespace smartcar {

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
    std::thread([channel = channel_, generation, work = std::move(work)] {
        Result result = work();
        // Held while posting, so the owner cannot go in between; a call queued to an owner
        // that went afterwards is dropped with it.
        const std::lock_guard lock(channel->lock);
        if (channel->to == nullptr)
            return;
        channel->ready.emplace_back(generation, std::move(result));
        channel->to->Wake();
    }).detach();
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

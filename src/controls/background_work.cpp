#include "background_work.h"

#include <QMetaObject>
#include <thread>

namespace smartcar {

BackgroundWork::BackgroundWork(std::chrono::milliseconds progressEvery, QObject* parent)
    : QObject(parent), channel_(std::make_shared<Channel>()) {
    channel_->to = this;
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
        BackgroundWork* to = channel->to;
        if (to == nullptr)
            return;
        QMetaObject::invokeMethod(
            to,
            [to, generation, result = std::move(result)] {
                if (generation != to->generation_)
                    return;  // started again or dropped since
                to->Stopped();
                if (result)
                    result();
            },
            Qt::QueuedConnection);
    }).detach();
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

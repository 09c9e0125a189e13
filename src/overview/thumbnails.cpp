/*
 * Scales field pictures down on a worker thread and keeps the results in a bounded cache. Request
 * replaces the queue, Work turns one job at a time into an entry of made_, and TakeMade files each
 * entry as cached or failed. lock_ guards the queue, made_, generation_ and stop_; the cache, its
 * order and the failures are used without it, so Work must not touch them.
 */
#include "thumbnails.h"

#include "images/picture_file.h"
#include "records/error.h"

namespace smartcar {

// worker_ is declared last, so its thread starts only once the lock, queue and waker it uses
// exist.
Thumbnails::Thumbnails(QSize size, QObject* parent)
    : QObject(parent), size_(size), waker_(new ThreadWaker(this)), worker_([this] { Work(); }) {
    connect(waker_, &ThreadWaker::Woken, this, &Thumbnails::TakeMade);
}

Thumbnails::~Thumbnails() {
    {
        const std::lock_guard guard(lock_);
        stop_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

// The pointer leads into cache_, so it must not be kept across an insert, an eviction or Clear.
const QImage* Thumbnails::Get(std::int32_t field) const {
    const auto at = cache_.constFind(field);
    return at == cache_.constEnd() ? nullptr : &at.value();
}

void Thumbnails::Request(std::vector<std::pair<std::int32_t, std::string>> wanted) {
    std::deque<std::pair<std::int32_t, std::string>> fresh;
    for (auto& w : wanted) {
        if (!cache_.contains(w.first) && !failed_.contains(w.first))
            fresh.push_back(std::move(w));
    }
    {
        const std::lock_guard guard(lock_);
        pending_ = std::move(fresh);
    }
    wake_.notify_one();
}

void Thumbnails::Clear() {
    {
        const std::lock_guard guard(lock_);
        pending_.clear();
        // A job already taken cannot be recalled; its older number makes Take drop the result.
        ++generation_;
    }
    cache_.clear();
    order_.clear();
    failed_.clear();
}

void Thumbnails::Work() {
    for (;;) {
        std::pair<std::int32_t, std::string> job;
        unsigned generation = 0;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stop_ || !pending_.empty(); });
            if (stop_)
                return;
            job = std::move(pending_.front());
            pending_.pop_front();
            generation = generation_;
        }
        QImage thumb;
        try {
            const QImage picture = LoadFieldPicture(job.second).Upright();
            if (!picture.isNull())
                thumb = picture.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } catch (const Error&) {
            // A picture that does not load has no thumbnail; its lane says why.
        }
        const std::lock_guard guard(lock_);
        made_.push_back({generation, job.first, std::move(thumb)});
        // Only the first result since the last swap wakes: if three finish before TakeMade runs,
        // one wake hands over all three.
        if (made_.size() == 1)
            waker_->Wake();
    }
}

void Thumbnails::TakeMade() {
    std::vector<Made> made;
    {
        const std::lock_guard guard(lock_);
        made.swap(made_);
    }
    for (Made& m : made)
        Take(m.generation, m.field, std::move(m.image));
}

void Thumbnails::Take(unsigned generation, std::int32_t field, QImage image) {
    {
        const std::lock_guard guard(lock_);
        if (generation != generation_)
            return;
    }
    if (image.isNull()) {
        failed_.insert(field, true);
        return;
    }
    // A field requested again while its job runs is made twice; a second entry in order_ would
    // evict it too early.
    if (!cache_.contains(field))
        order_.push_back(field);
    cache_.insert(field, std::move(image));
    // Goes by first arrival, not last use: the 601st field pushes out the first.
    while (cache_.size() > kKept) {
        cache_.remove(order_.front());
        order_.pop_front();
    }
    emit Ready();
}

}  // namespace smartcar

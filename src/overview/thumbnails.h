#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/thread_waker.h"

namespace smartcar {

// Small copies of the field pictures for the strip, made on a thread of their own so that a
// paint never waits for a file: a paint takes what is ready and asks for what it lacks; the
// newest request replaces the older ones not yet begun. Keeps the most recent few hundred.
class Thumbnails : public QObject {
    Q_OBJECT
  public:
    explicit Thumbnails(QSize size, QObject* parent = nullptr);
    ~Thumbnails() override;

    // The thumbnail of a field, or null while it is being made or when its picture does
    // not load (then asked for no more).
    const QImage* Get(std::int32_t field) const;
    bool Failed(std::int32_t field) const { return failed_.contains(field); }
    // The pictures wanted now, by field and path of this machine, most wanted first.
    void Request(std::vector<std::pair<std::int32_t, std::string>> wanted);
    // Another run: everything made or asked for so far is dropped.
    void Clear();

    static constexpr int kKept = 600;

  signals:
    void Ready();

  private:
    void Work();
    // Woken from the worker: the thumbnails made since, handed over under lock_.
    void TakeMade();
    void Take(unsigned generation, std::int32_t field, QImage image);

    QSize size_;
    QHash<std::int32_t, QImage> cache_;
    std::list<std::int32_t> order_;  // oldest first
    QHash<std::int32_t, bool> failed_;

    ThreadWaker* waker_;
    std::mutex lock_;
    struct Made {
        unsigned generation;
        std::int32_t field;
        QImage image;
    };
    std::vector<Made> made_;
    std::condition_variable wake_;
    std::deque<std::pair<std::int32_t, std::string>> pending_;
    unsigned generation_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace smartcar

#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace smartcar {

// Wakes the thread an object lives on (the window's) from any other thread: Wake() from a
// worker, Woken() on the object's own thread, once for however many wakes came before it
// looked. What the worker made is handed over beside it, under a lock of the caller's.
//
// Not a posted call: Qt's own cross-thread posting synchronises inside Qt, which a thread
// checker built into our code cannot see; a write to an eventfd and its read it can. A
// worker calls Wake() only while the waker lives (under the lock its owner takes to go).
class ThreadWaker : public QObject {
    Q_OBJECT
  public:
    explicit ThreadWaker(QObject* parent = nullptr);
    ~ThreadWaker() override;

    void Wake();

  signals:
    void Woken();

  private:
    int fd_;
    QSocketNotifier* notifier_;
};

}  // namespace smartcar

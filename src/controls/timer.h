#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "handler_names.h"

namespace smartcar {

// A timer with the rules the polls rely on: writing the enabled state or the interval it
// already has changes nothing (the running period goes on), any real change starts a new
// full period, and it ticks only while enabled with an interval above 0 and a handler.
// Missed periods are not made up: a busy thread gets one tick when it is free again.
//
// A poll need not wake the processor while nothing it reads changes. In poll mode the
// timer keeps its interval and state as settings, but its period runs only once poked (by
// a change of what it reads): it ticks within its interval of the poke and then rests,
// unless it was poked again meanwhile or its handler failed, in which case it ticks on, so
// a bad value is reported at every tick as before.
class Timer : public QObject {
    Q_OBJECT
  public:
    Timer(const QString& name, int interval, bool enabled, QObject* parent = nullptr);
    Timer(const HandlerName& name, int interval, bool enabled, QObject* parent = nullptr)
        : Timer(QString::fromLatin1(name.design), interval, enabled, parent) {}

    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    // Ticks when it has reason to: enabled, with an interval above 0 and a handler.
    bool Running() const { return enabled_ && interval_ > 0 && handler_ != nullptr; }
    // Whether a period is running now (a resting poll has none).
    bool Armed() const { return id_ != 0; }

    void SetEnabled(bool enabled);
    void SetInterval(int interval);
    void SetHandler(std::function<void()> handler);

    // Runs the handler once now, through the dispatch point as a tick does, leaving the
    // period as it is: what a tick shows, on demand. True when it ran to its end.
    bool RunOnce();

    void SetPollMode(bool poll);
    void Poke();
    // A clock: ticks within its interval of the start, then once a second on the second.
    void SetOnTheSecond(bool onTheSecond);

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void Rearm();
    void Start(int milliseconds);
    void NotifyStopped();

    bool enabled_;
    int interval_;
    int id_ = 0;
    bool ticking_ = false;
    bool poll_ = false;
    bool poked_ = false;
    bool onTheSecond_ = false;
    std::function<void()> handler_;
};

}  // namespace smartcar

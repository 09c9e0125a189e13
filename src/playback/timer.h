#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace smartcar {

// A timer with the rules the polls rely on: writing the enabled state or the interval it
// already has changes nothing (the running period goes on), any real change starts a new
// full period, and it ticks only while enabled with an interval above 0 and a handler.
// Missed periods are not made up: a busy thread gets one tick when it is free again.
class Timer : public QObject {
    Q_OBJECT
  public:
    Timer(const QString& name, int interval, bool enabled, QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    bool Running() const { return id_ != 0; }

    void SetEnabled(bool enabled);
    void SetInterval(int interval);
    void SetHandler(std::function<void()> handler);

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void Rearm();
    void NotifyStopped();

    bool enabled_;
    int interval_;
    int id_ = 0;
    bool ticking_ = false;
    std::function<void()> handler_;
};

}  // namespace smartcar

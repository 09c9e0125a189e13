#include "timer.h"

#include <QDateTime>
#include <QTimerEvent>

#include "handler_dispatch.h"
#include "records/error.h"

namespace smartcar {

Timer::Timer(const QString& name, int interval, bool enabled, QObject* parent)
    : QObject(parent), enabled_(enabled), interval_(interval) {
    setObjectName(name);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Rearm();
    // Switched off inside its own tick, the timer says so once the tick, and the report of
    // a failure in it, are over.
    if (!enabled_ && !ticking_)
        NotifyStopped();
}

void Timer::NotifyStopped() {
    if (HandlerObserver* observer = CurrentHandlerObserver())
        observer->TimerStopped(objectName().toStdString());
}

void Timer::SetInterval(int interval) {
    if (interval == interval_)
        return;
    interval_ = interval;
    Rearm();
}

void Timer::SetHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    Rearm();
}

void Timer::SetPollMode(bool poll) {
    poll_ = poll;
    poked_ = true;  // a poll runs once at the start, whatever it reads
    Rearm();
}

void Timer::SetOnTheSecond(bool onTheSecond) {
    onTheSecond_ = onTheSecond;
    Rearm();
}

void Timer::Poke() {
    if (!poll_)
        return;
    poked_ = true;
    if (id_ == 0 && !ticking_ && Running())
        Start(interval_);
}

void Timer::Start(int milliseconds) {
    id_ = startTimer(milliseconds, Qt::PreciseTimer);
    if (id_ == 0)
        throw Error("Not enough timers available");
}

void Timer::Rearm() {
    if (id_ != 0) {
        killTimer(id_);
        id_ = 0;
    }
    if (!Running() || (poll_ && !poked_))
        return;
    Start(interval_);
}

bool Timer::RunOnce() {
    if (handler_ == nullptr)
        return false;
    const bool wasEnabled = enabled_;
    const bool wasTicking = ticking_;
    ticking_ = true;
    const bool succeeded = RunHandler(objectName().toStdString(), HandlerKind::Timer, handler_);
    ticking_ = wasTicking;
    if (wasEnabled && !enabled_)
        NotifyStopped();
    return succeeded;
}

void Timer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != id_)
        return;
    const bool wasEnabled = enabled_;
    poked_ = false;
    ticking_ = true;
    const bool succeeded = RunHandler(objectName().toStdString(), HandlerKind::Timer, handler_);
    ticking_ = false;
    if (wasEnabled && !enabled_)
        NotifyStopped();
    if (id_ == 0 || event->timerId() != id_)
        return;  // switched off or re-armed by its own handler
    if (poll_ && succeeded && !poked_) {
        // Nothing changed since the tick, and what it read was fine: rest until poked.
        killTimer(id_);
        id_ = 0;
    } else if (onTheSecond_) {
        // The clock's text changes on the second; one wake-up a second is enough for it.
        killTimer(id_);
        id_ = 0;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        Start(static_cast<int>(1000 - now % 1000) + 1);
    }
}

}  // namespace smartcar

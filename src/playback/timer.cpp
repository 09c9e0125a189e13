/*
 * Passes the ticks of a Qt timer to a handler through RunHandler. The setters each change one
 * condition for ticking and leave it to Rearm to drop the old id and start a new one when all
 * conditions hold. ticking_ holds back the stop notice while the handler runs.
 */
#include "timer.h"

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

void Timer::Rearm() {
    if (id_ != 0) {
        killTimer(id_);
        id_ = 0;
    }
    if (!enabled_ || interval_ <= 0 || !handler_)
        return;
    id_ = startTimer(interval_, Qt::PreciseTimer);
    if (id_ == 0)
        throw Error("Not enough timers available");
}

void Timer::timerEvent(QTimerEvent* event) {
    // A tick of an id that Rearm has since replaced is dropped.
    if (event->timerId() != id_)
        return;
    const bool wasEnabled = enabled_;
    ticking_ = true;
    RunHandler(objectName().toStdString(), HandlerKind::Timer, handler_);
    ticking_ = false;
    // Compares the states around the handler, so switching off and on again within one tick gives
    // no notice.
    if (wasEnabled && !enabled_)
        NotifyStopped();
}

}  // namespace smartcar

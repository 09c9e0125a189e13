#include "window_placement.h"

#include <QDockWidget>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace smartcar {

namespace {

constexpr Qt::WindowStates kNotRestored =
    Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

}  // namespace

QRect RestoredClientGeometry(const QRect& available, const QMargins& frame, int clientHeight) {
    // The design's size where the screen's free area (without panels and docks) holds it,
    // else that area: the status bar with the run's health stays on screen, and the
    // content scrolls inside.
    const int width = std::min(kRestoredWidth, available.width());
    const int outer = std::max(kRestoredHeight, clientHeight + frame.top() + frame.bottom());
    const int height = std::min(outer, available.height());
    const int left = available.left() + (available.width() - width) / 2;
    const int top = available.top() + (available.height() - height) / 2;
    return {left + frame.left(), top + frame.top(), width - frame.left() - frame.right(),
            height - frame.top() - frame.bottom()};
}

WindowPlacement::WindowPlacement(QMainWindow* window, PanelsBelowForm* below)
    : QObject(window), window_(window), below_(below) {
    window_->installEventFilter(this);
}

void WindowPlacement::ShowAsDesigned() {
    // The design's size and place are those of the outer frame. Most platforms report the
    // frame only once the window is shown, so the first restore places it again.
    QWindow* handle = window_->windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    window_->setGeometry(RestoredClientGeometry(window_->screen()->availableGeometry(), frame));
    restorePending_ = true;
    window_->showMaximized();
    below_->StartSettling();
    // Panels floating on their own come up with the window, not behind it: they were shown
    // before it, so a window manager stacks it over them. Raised once it is up and again
    // when its maximised size has arrived.
    for (int ms : {0, 400}) {
        QTimer::singleShot(ms, this, [this] {
            for (QDockWidget* dock : window_->findChildren<QDockWidget*>()) {
                if (dock->isFloating() && dock->isVisible())
                    dock->raise();
            }
        });
    }
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange && restorePending_ &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized) &&
        !(window_->windowState() & kNotRestored)) {
        restorePending_ = false;
        PlaceRestored();
        // Some window managers (openbox) report the restored window's frame only after this
        // event, still giving the maximised one's here: placed again when it has arrived (a
        // look every 100 ms for 2 s), so that on a small screen the whole frame fits.
        for (int ms = 100; ms <= 2000; ms += 100) {
            QTimer::singleShot(ms, this, [this] {
                if (!(window_->windowState() & kNotRestored))
                    PlaceRestored();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::PlaceRestored() {
    QWindow* handle = window_->windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    // Placed again only for a frame not placed for yet: a window the user moves meanwhile
    // stays where they put it.
    if (frame.isNull() || frame == placedFrame_)
        return;
    placedFrame_ = frame;
    const QRect place = RestoredClientGeometry(window_->screen()->availableGeometry(), frame,
                                               below_->NeededClientHeight());
    if (window_->geometry() != place)
        window_->setGeometry(place);
}

}  // namespace smartcar

#include "panels_below_form.h"

#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

namespace smartcar {

namespace {

const QString kChosenKey = QStringLiteral("window/stripChosen");

// The design's form; the window shows all of it without scrolling at or above this size.
constexpr int kFormWidth = 1385;
constexpr int kFormHeight = 729;

// How long after it is shown the window's size may still be changing under the window
// manager's hand (maximising, its frame arriving).
constexpr int kSettleMs = 2500;

}  // namespace

PanelBelowPlace PlacePanelBelow(const PanelBelowRoom& room) {
    const auto needed = [&room](int width) {
        return room.chrome + kFormHeight + (width < kFormWidth ? room.scrollBar : 0) + room.panel;
    };
    const int want = needed(room.client.width());
    if (room.client.height() >= want)
        return {true, std::nullopt};
    const int frameHeight = room.frame.top() + room.frame.bottom();
    // A window that already reaches the screen's full height (maximised) cannot grow.
    if (room.client.height() + frameHeight >= room.available.height())
        return {false, std::nullopt};
    if (want + frameHeight > room.available.height())
        return {false, std::nullopt};
    const int top = room.available.top() + (room.available.height() - want - frameHeight) / 2 +
                    room.frame.top();
    return {true, QRect(room.client.left(), top, room.client.width(), want)};
}

PanelsBelowForm::PanelsBelowForm(QMainWindow* window, QScrollArea* scroller, QDockWidget* strip)
    : QObject(window), window_(window), scroller_(scroller), strip_(strip) {
    settling_.setSingleShot(true);
    settling_.setInterval(kSettleMs);
    // A window still short of the screen's height once it has settled was not maximised
    // (no window manager does it): it grows then, not before, so as not to undo a
    // maximisation on its way.
    connect(&settling_, &QTimer::timeout, this, [this] {
        window_->removeEventFilter(this);
        Place(true);
    });
    // The user's hand: the menu item or its shortcut, and the panel's own close button.
    connect(strip_->toggleViewAction(), &QAction::triggered, this, [this] {
        if (!resting_)
            Chose();
    });
    strip_->installEventFilter(this);
}

bool PanelsBelowForm::UserChose() const {
    return QSettings().value(kChosenKey, false).toBool();
}

void PanelsBelowForm::Chose() {
    settling_.stop();
    window_->removeEventFilter(this);
    QSettings().setValue(kChosenKey, true);
}

void PanelsBelowForm::StartSettling() {
    if (UserChose() || resting_)
        return;
    strip_->hide();
    window_->installEventFilter(this);
    settling_.start();
    Place(false);
}

void PanelsBelowForm::Forget() {
    QSettings().remove(kChosenKey);
    Place(!(window_->windowState() & Qt::WindowMaximized));
}

bool PanelsBelowForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_) {
        if (event->type() == QEvent::Close && !placing_ && !resting_ && window_->isVisible())
            Chose();
        return false;
    }
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place(false);
    return false;
}

PanelBelowRoom PanelsBelowForm::Room() const {
    PanelBelowRoom room;
    room.client = window_->geometry();
    room.available = window_->screen()->availableGeometry();
    if (QWindow* handle = window_->windowHandle())
        room.frame = handle->frameMargins();
    if (window_->menuBar() != nullptr)
        room.chrome += window_->menuBar()->sizeHint().height();
    if (window_->statusBar() != nullptr)
        room.chrome += window_->statusBar()->sizeHint().height();
    room.scrollBar = scroller_->horizontalScrollBar()->sizeHint().height();
    room.panel =
        strip_->sizeHint().height() +
        window_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window_);
    return room;
}

int PanelsBelowForm::NeededClientHeight() const {
    if (!strip_->isVisible() || resting_)
        return 0;
    const PanelBelowRoom room = Room();
    return room.chrome + kFormHeight + room.scrollBar + room.panel;
}

void PanelsBelowForm::Place(bool mayGrow) {
    if (placing_ || resting_)
        return;
    placing_ = true;
    const PanelBelowPlace place = PlacePanelBelow(Room());
    if (place.client && mayGrow)
        window_->setGeometry(*place.client);
    strip_->setVisible(place.show && (mayGrow || !place.client));
    placing_ = false;
}

}  // namespace smartcar

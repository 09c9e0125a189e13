/*
 * Routes each handler failure either to a message box or, for timers already reported, to the
 * status line. A failing timer's name enters boxTimers_, moves to quietTimers_ when the box is
 * closed, and leaves either set on its next success. The box is opened through the event loop, so
 * failures that arrive before it exists are kept in the counters and written into it once it is
 * built.
 */
#include "error_report.h"

#include <QTimer>

#include "report_text.h"

namespace smartcar {

ErrorReport::ErrorReport(const QString& title, QStatusBar* statusLine, QWidget* parent)
    : QObject(parent), title_(title), statusLine_(statusLine), parent_(parent) {}

void ErrorReport::HandlerFailed(const std::string& source, HandlerKind kind,
                                const std::string& message) {
    const QString text = QString::fromStdString(message);
    if (kind == HandlerKind::Timer && quietTimers_.count(source) != 0) {
        // Each quiet timer keeps its own count, so two timers failing in turn do not
        // reset each other's.
        const int repeats = ++repeats_[source];
        statusSource_ = source;
        statusLine_->showMessage(tr("%1 (%2, %3 times since the last report)")
                                     .arg(ReportText(text), QString::fromStdString(source))
                                     .arg(repeats));
        return;
    }
    // Recorded even when a box is already open or pending, so closing that one box quiets every
    // timer that failed meanwhile and has not succeeded since.
    if (kind == HandlerKind::Timer)
        boxTimers_.insert(source);
    // boxPending_ covers the gap between queuing OpenBox and box_ being set; without it a second
    // failure in that gap would queue a second box.
    if (box_ != nullptr || boxPending_) {
        ++failuresSince_;
        latestMessage_ = text;
        UpdateBoxText();
        return;
    }
    firstMessage_ = text;
    failuresSince_ = 0;
    boxPending_ = true;
    // Opened from the event loop, after the failing handler and its timer's delivery.
    QTimer::singleShot(0, this, &ErrorReport::OpenBox);
}

void ErrorReport::HandlerSucceeded(const std::string& source, HandlerKind kind) {
    // Runs after every tick of every timer: nothing to do in the usual case.
    if (kind != HandlerKind::Timer || (quietTimers_.empty() && boxTimers_.empty()))
        return;
    // A timer that recovers while the box is open is dropped here, so closing the box does not
    // quiet it and its next failure can open a new one.
    boxTimers_.erase(source);
    if (quietTimers_.erase(source) == 0)
        return;
    repeats_.erase(source);
    // With two quiet timers failing, only the one whose message is showing may clear the line; the
    // other's success leaves it alone.
    if (statusSource_ == source) {
        statusLine_->clearMessage();
        statusSource_.clear();
    }
}

void ErrorReport::OpenBox() {
    boxPending_ = false;
    box_ = new QMessageBox(QMessageBox::Critical, title_, ReportText(firstMessage_),
                           QMessageBox::Ok, parent_);
    // Deletion on close resets the QPointer box_ to null, which is what lets a later failure open
    // another box.
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setWindowModality(Qt::ApplicationModal);
    connect(box_, &QMessageBox::finished, this, &ErrorReport::BoxClosed);
    // Failures counted while the box was pending could not be shown then, so they are filled in
    // now.
    UpdateBoxText();
    box_->show();
}

void ErrorReport::UpdateBoxText() {
    if (box_ == nullptr)
        return;
    if (failuresSince_ == 0) {
        box_->setInformativeText({});
        return;
    }
    box_->setInformativeText(tr("%n more failure(s) since, the latest: %1", nullptr, failuresSince_)
                                 .arg(ReportText(latestMessage_)));
}

void ErrorReport::BoxClosed() {
    quietTimers_.insert(boxTimers_.begin(), boxTimers_.end());
    boxTimers_.clear();
    failuresSince_ = 0;
}

}  // namespace smartcar

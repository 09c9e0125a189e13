#include "error_report.h"

#include <QLabel>
#include <QTimer>

#include "report_text.h"

namespace smartcar {

ErrorReport::ErrorReport(const QString& title, QStatusBar* statusLine, QWidget* parent)
    : QObject(parent), title_(title), statusLine_(statusLine), parent_(parent) {}

void ErrorReport::Describe(const std::string& source, const QString& words,
                           std::function<QString()> workingOn) {
    descriptions_[source] = Description{words, std::move(workingOn)};
}

QString ErrorReport::Words(const std::string& source) const {
    const auto found = descriptions_.find(source);
    return found == descriptions_.end() ? QString::fromStdString(source) : found->second.words;
}

QString ErrorReport::WorkingOn(const std::string& source) const {
    const auto found = descriptions_.find(source);
    if (found == descriptions_.end() || !found->second.workingOn)
        return {};
    return found->second.workingOn();
}

QString ErrorReport::Where(const std::string& source) const {
    const QString on = WorkingOn(source);
    return on.isEmpty() ? Words(source) : Words(source) + QStringLiteral(" · ") + on;
}

void ErrorReport::HandlerFailed(const std::string& source, HandlerKind kind,
                                const std::string& message, const std::string& family) {
    const QString text = QString::fromStdString(message);
    const Key key{source, family};
    if (log_ != nullptr)
        log_->Add(
            {QDateTime::currentDateTime(), Words(source), WorkingOn(source), ReportText(text)});
    emit HandlerEnded(QString::fromStdString(source));
    if (browsing_ > 0) {
        statusSource_ = source;
        statusLine_->showMessage(QStringLiteral("%1: %2").arg(Where(source), ReportText(text)));
        return;
    }
    if (kind == HandlerKind::Timer && quietFailures_.count(key) != 0) {
        // Each quiet failure keeps its own count, so two timers failing in turn do not
        // reset each other's.
        const int repeats = ++repeats_[key];
        statusSource_ = source;
        statusLine_->showMessage(
            QStringLiteral("%1: %2 (%3 次)").arg(Where(source), ReportText(text)).arg(repeats));
        return;
    }
    if (kind == HandlerKind::Timer)
        boxFailures_.insert(key);
    if (box_ != nullptr || boxPending_) {
        ++failuresSince_;
        latestMessage_ = text;
        latestWhere_ = Where(source);
        UpdateBoxText();
        return;
    }
    firstMessage_ = text;
    firstWhere_ = Where(source);
    failuresSince_ = 0;
    boxPending_ = true;
    // Opened from the event loop, after the failing handler and its timer's delivery.
    QTimer::singleShot(0, this, &ErrorReport::OpenBox);
}

void ErrorReport::Noticed(const std::string& source, const QString& message) {
    if (log_ != nullptr)
        log_->Add({QDateTime::currentDateTime(), Words(source), WorkingOn(source), message});
}

void ErrorReport::Say(const std::string& source, const QString& message) {
    if (message.isEmpty()) {
        if (statusSource_ == source) {
            statusLine_->clearMessage();
            statusSource_.clear();
        }
        return;
    }
    statusSource_ = source;
    statusLine_->showMessage(QStringLiteral("%1: %2").arg(Where(source), message));
}

void ErrorReport::HandlerSucceeded(const std::string& source, HandlerKind kind) {
    if (kind == HandlerKind::Timer)
        Forget(source);
    emit HandlerEnded(QString::fromStdString(source));
}

void ErrorReport::TimerStopped(const std::string& source) {
    Forget(source);
}

void ErrorReport::ForgetAll() {
    boxFailures_.clear();
    quietFailures_.clear();
    repeats_.clear();
    if (!statusSource_.empty())
        statusLine_->clearMessage();
    statusSource_.clear();
}

void ErrorReport::Forget(const std::string& source) {
    // Runs after every tick of every timer: nothing to do in the usual case.
    if (quietFailures_.empty() && boxFailures_.empty())
        return;
    const auto ofSource = [&source](const Key& key) { return key.first == source; };
    std::erase_if(boxFailures_, ofSource);
    std::erase_if(quietFailures_, ofSource);
    std::erase_if(repeats_, [&](const auto& entry) { return ofSource(entry.first); });
    if (statusSource_ == source) {
        statusLine_->clearMessage();
        statusSource_.clear();
    }
}

void ErrorReport::OpenBox() {
    boxPending_ = false;
    box_ = new QMessageBox(QMessageBox::Critical, title_, ReportText(firstMessage_),
                           QMessageBox::Ok, parent_);
    // A message quotes what the user typed or what a file holds: never markup.
    box_->setTextFormat(Qt::PlainText);
    // Room for a field's file name on one line.
    box_->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 22em; }"));
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setWindowModality(Qt::ApplicationModal);
    connect(box_, &QMessageBox::finished, this, &ErrorReport::BoxClosed);
    UpdateBoxText();
    box_->show();
}

void ErrorReport::UpdateBoxText() {
    if (box_ == nullptr)
        return;
    // Below the message, what failed in the status line's words: the player or box, the
    // field and the file; for the latest of the later failures too, when it was elsewhere.
    QString text = firstWhere_;
    if (failuresSince_ != 0) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("此后又失败 %1 次，最近一次：%2")
                    .arg(failuresSince_)
                    .arg(ReportText(latestMessage_));
        if (latestWhere_ != firstWhere_)
            text += u'\n' + latestWhere_;
    }
    box_->setInformativeText(text);
    if (auto* label = box_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

void ErrorReport::BoxClosed() {
    // From here on the box is gone for the report, even before Qt deletes it: a failure
    // that arrives now opens the next box instead of counting in this one.
    if (box_ != nullptr)
        box_->deleteLater();
    box_ = nullptr;
    quietFailures_.insert(boxFailures_.begin(), boxFailures_.end());
    boxFailures_.clear();
    failuresSince_ = 0;
}

}  // namespace smartcar

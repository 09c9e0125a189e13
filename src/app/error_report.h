#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <map>
#include <set>
#include <string>

#include "playback/handler_dispatch.h"

namespace smartcar {

// The standard error report, and how it copes with handlers that keep failing.
// - The box opens after the failing handler has returned (queued), never inside a timer's
//   delivery, so every timer keeps ticking while it is open.
// - At most one box is open; failures while it is open count in it, with the latest message.
// - A timer whose failure the user has closed a box on opens no new box until it has run
//   once without failing; meanwhile its repeats count in the status line, which clears when
//   that timer succeeds. A failed click always reaches a box.
class ErrorReport : public QObject, public HandlerObserver {
    Q_OBJECT
  public:
    ErrorReport(const QString& title, QStatusBar* statusLine, QWidget* parent);

    void HandlerFailed(const std::string& source, HandlerKind kind,
                       const std::string& message) override;
    void HandlerSucceeded(const std::string& source, HandlerKind kind) override;

    QMessageBox* Box() const { return box_; }
    int FailuresSinceBox() const { return failuresSince_; }

  private:
    void OpenBox();
    void BoxClosed();
    void UpdateBoxText();

    QString title_;
    QStatusBar* statusLine_;
    QWidget* parent_;
    QPointer<QMessageBox> box_;
    bool boxPending_ = false;
    QString firstMessage_;
    QString latestMessage_;
    int failuresSince_ = 0;
    std::set<std::string> boxTimers_;     // timers whose failures the box stands for
    std::set<std::string> quietTimers_;   // box closed on them; counted in the status line
    std::map<std::string, int> repeats_;  // failures of each quiet timer since its box
    std::string statusSource_;            // whose failure the status line shows
};

}  // namespace smartcar

#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "controls/handler_dispatch.h"
#include "problem_log.h"

namespace smartcar {

// The standard error report, and how it copes with handlers that keep failing.
// - The box opens after the failing handler has returned (queued), never inside a timer's
//   delivery, so every timer keeps ticking while it is open. Its text is plain text.
// - Below the message, the box says what failed in the status line's words ("数据播放 ·
//   第 800 场 d:\data\0800.txt"), read when it failed.
// - At most one box is open; failures while it is open count in it, with the latest message
//   and, when it was elsewhere, what failed then.
// - A timer whose failure the user has closed a box on opens no new box for that same
//   message until it has run once without failing or been switched off; meanwhile its
//   repeats count in the status line, in the user's words ("数据播放 · 第 12 场 ...").
//   Another message from the same timer opens a box again. A failed click always does.
class ErrorReport : public QObject, public HandlerObserver {
    Q_OBJECT
  public:
    ErrorReport(const QString& title, QStatusBar* statusLine, QWidget* parent);

    // How the status line names a handler's failures: the user's words for it and, read at
    // the failure, what it was working on (a field number and the file's shown name).
    void Describe(const std::string& source, const QString& words,
                  std::function<QString()> workingOn = {});
    // The same for a timer of the window, in its words from the one table.
    void Describe(const HandlerName& name, std::function<QString()> workingOn = {}) {
        Describe(name.design, QString::fromUtf8(name.words != nullptr ? name.words : name.design),
                 std::move(workingOn));
    }
    // The user's words for a handler: what Describe gave, else its design name.
    QString Words(const std::string& source) const;

    void HandlerFailed(const std::string& source, HandlerKind kind, const std::string& message,
                       const std::string& family) override;
    void HandlerFailed(const std::string& source, HandlerKind kind, const std::string& message) {
        HandlerFailed(source, kind, message, message);
    }
    void HandlerSucceeded(const std::string& source, HandlerKind kind) override;
    void TimerStopped(const std::string& source) override;
    // What a handler came upon that is no failure but a problem of the run all the same (a
    // row count out of range): written down with the failures, in the same words.
    void Noticed(const std::string& source, const QString& message);
    // The status line on what a handler shows now, as a failure of it would be said there;
    // with no message it leaves the status line to others, once it no longer shows an
    // earlier word of this handler's.
    void Say(const std::string& source, const QString& message);
    // Another run was opened: its timers start afresh, nothing is silenced any more.
    void ForgetAll();
    // Every failure, box or not, is also written down there.
    void SetLog(ProblemLog* log) { log_ = log; }

    // While a Browsing lives, failures go to the status line and the problems list without
    // a box: a user walking through a run's problems from the analysis panels is told
    // there, not stopped at every failing field. The design's own playback keeps its box.
    class Browsing {
      public:
        explicit Browsing(ErrorReport* report) : report_(report) { ++report_->browsing_; }
        ~Browsing() { --report_->browsing_; }
        Browsing(const Browsing&) = delete;
        Browsing& operator=(const Browsing&) = delete;

      private:
        ErrorReport* report_;
    };

    // The open box, or null once the user has closed it.
    QMessageBox* Box() const { return box_; }
    int FailuresSinceBox() const { return failuresSince_; }

  signals:
    // Every handler that ran, failed or not: what it changed may be shown elsewhere too.
    void HandlerEnded(const QString& source);

  private:
    using Key = std::pair<std::string, std::string>;  // source, family
    int browsing_ = 0;

    void OpenBox();
    void BoxClosed();
    void UpdateBoxText();
    void Forget(const std::string& source);
    QString Where(const std::string& source) const;
    QString WorkingOn(const std::string& source) const;

    struct Description {
        QString words;
        std::function<QString()> workingOn;
    };

    QString title_;
    QStatusBar* statusLine_;
    QWidget* parent_;
    QPointer<QMessageBox> box_;
    bool boxPending_ = false;
    QString firstMessage_;
    QString firstWhere_;  // the status line's words for what failed: source, field, file
    QString latestMessage_;
    QString latestWhere_;
    int failuresSince_ = 0;
    std::map<std::string, Description> descriptions_;
    std::set<Key> boxFailures_;    // timer failures the open box stands for
    std::set<Key> quietFailures_;  // box closed on them; counted in the status line
    std::map<Key, int> repeats_;   // failures of each quiet one since its box
    std::string statusSource_;     // whose failure the status line shows
    ProblemLog* log_ = nullptr;
};

}  // namespace smartcar

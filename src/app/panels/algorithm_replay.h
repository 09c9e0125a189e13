#pragma once

#include <QAction>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "comparison_run.h"
#include "replay_dialog.h"
#include "session/replay_job.h"

namespace smartcar {

// 文件 → 重放算法…: the user's own program replayed over the window's run, with its
// progress and a cancel in the status line, the result opened as the comparison run (its
// fields beside the same fields: offset 0), so that the strip's 差异 lane, F8 and 统计 show
// where it differs. 重放 (Ctrl+Shift+R) replays again with the same program; with 程序更新后
// 自动重放, a rebuilt program replays again by itself. The program comes only from the
// user: the dialog, or the user's own settings it remembers.
class AlgorithmReplay : public QObject {
    Q_OBJECT
  public:
    // `job`: the run session's replay, which this starts, shows and cancels.
    AlgorithmReplay(QWidget* window, QStatusBar* status, ComparisonRun* comparison, ReplayJob* job);

    QAction* AskAction() const { return ask_; }
    QAction* AgainAction() const { return again_; }
    ReplayJob* Job() const { return job_; }
    // The window's run; a replay of another run is cancelled.
    void SetRun(const QString& runFolder);
    // Replays as set up (from the dialog, or a test).
    void Start(const ReplaySetup& setup);

  signals:
    // A replay ended and its run is being opened as the comparison run.
    void Replayed(const QString& output);

  private:
    void Ask();
    void Again();
    void Finished(const ReplayResult& result);
    void Watch();
    void ProgramChanged();
    QDateTime ProgramTime() const;

    QWidget* window_;
    QStatusBar* status_;
    ComparisonRun* comparison_;
    ReplayJob* job_;
    QAction* ask_;
    QAction* again_;
    QProgressBar* progress_;
    QToolButton* cancel_;
    QFileSystemWatcher watcher_;
    QTimer rebuilt_;
    QString run_;
    std::optional<ReplaySetup> setup_;
    QDateTime programTime_;
    bool startAgain_ = false;  // asked for while one ran
};

}  // namespace smartcar

/*
 * Runs the user's program over the run and hands the output to the comparison. The dialog, the
 * repeat action and a rebuilt program all lead to Start, which stores the setup, renews the file
 * watch and starts the job. If a job is still running, Start cancels it and leaves startAgain_
 * set, and Finished then starts the stored setup. The job answers through signals, which move the
 * progress bar and end in Finished or in the failure handler.
 */
#include "algorithm_replay.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "controls/utf8.h"

namespace smartcar {

namespace {

constexpr int kCopiesNiceness = 10;

}  // namespace

AlgorithmReplay::AlgorithmReplay(QWidget* window, QStatusBar* status, ComparisonRun* comparison,
                                 ReplayJob* job)
    : QObject(window),
      window_(window),
      status_(status),
      comparison_(comparison),
      job_(job),
      ask_(new QAction(Utf8("重放算法(&A)…"), this)),
      again_(new QAction(Utf8("重放(&Y)"), this)),
      progress_(new QProgressBar),
      cancel_(new QToolButton) {
    again_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    again_->setToolTip(Utf8("用上次的程序再重放一次"));
    connect(ask_, &QAction::triggered, this, &AlgorithmReplay::Ask);
    connect(again_, &QAction::triggered, this, &AlgorithmReplay::Again);

    progress_->setAccessibleName(Utf8("重放进度"));
    progress_->setFormat(Utf8("重放 %v/%m 场"));
    progress_->setMaximumWidth(220);
    progress_->hide();
    cancel_->setText(Utf8("取消重放"));
    cancel_->setAccessibleName(Utf8("取消重放"));
    cancel_->hide();
    status_->addPermanentWidget(progress_);
    status_->addPermanentWidget(cancel_);
    connect(cancel_, &QToolButton::clicked, this, [this] {
        // Cleared before the cancel, or Finished would take the flag as a request and start the
        // waiting replay.
        startAgain_ = false;
        job_->Cancel();
    });
    connect(job_, &ReplayJob::Progress, this, [this](qulonglong done, qulonglong total) {
        // The bar counts in int, so both numbers are capped: a total of 3,000,000,000 becomes a
        // maximum of 2,147,483,647.
        progress_->setMaximum(static_cast<int>(std::min<qulonglong>(total, INT32_MAX)));
        progress_->setValue(static_cast<int>(std::min<qulonglong>(done, INT32_MAX)));
    });
    connect(job_, &ReplayJob::Finished, this, &AlgorithmReplay::Finished);
    connect(job_, &ReplayJob::Failed, this, [this](const QString& message) {
        progress_->hide();
        cancel_->hide();
        // A waiting replay is dropped too: after a failure nothing starts until the user or a
        // rebuild asks again.
        startAgain_ = false;
        QMessageBox::warning(window_, Utf8("重放算法"), message);
    });

    rebuilt_.setSingleShot(true);
    // A build writes the program in steps: replay once it has been still for a moment.
    rebuilt_.setInterval(700);
    connect(&rebuilt_, &QTimer::timeout, this, &AlgorithmReplay::ProgramChanged);
    // Each notice restarts the timer, so the wait counts from the last one: changes at 0, 300 and
    // 600 ms give one ProgramChanged at about 1300 ms.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { rebuilt_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { rebuilt_.start(); });
}

void AlgorithmReplay::SetRun(const QString& runFolder) {
    // Compared as clean paths, so a trailing slash does not pass for another run and cancel the
    // replay.
    if (QDir::cleanPath(runFolder) == QDir::cleanPath(run_))
        return;
    run_ = runFolder;
    if (job_->Running()) {
        startAgain_ = false;
        job_->Cancel();
    }
    // With no setup, Again falls back to the dialog, and Watch only takes the old paths away.
    setup_.reset();
    Watch();
}

void AlgorithmReplay::Ask() {
    ReplaySetup setup = setup_ ? *setup_ : ReplayDialog::Remembered(run_);
    // Whatever source the remembered setup holds, the replay reads the window's current run.
    setup.options.source = run_.toStdString();
    ReplayDialog dialog(setup, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const auto chosen = dialog.Setup()) {
        ReplayDialog::Remember(*chosen);
        Start(*chosen);
    }
}

void AlgorithmReplay::Again() {
    if (!setup_) {
        Ask();
        return;
    }
    Start(*setup_);
}

void AlgorithmReplay::Start(const ReplaySetup& setup) {
    // Stored before the running check: when asked twice while one replay is ending, the later
    // setup is the one Finished starts.
    setup_ = setup;
    Watch();
    if (job_->Running()) {
        // The running one ends first: its copies are killed, then this one starts.
        startAgain_ = true;
        job_->Cancel();
        return;
    }
    // Taken at each real start, so that ProgramChanged can tell a new build from a notice that
    // left the file's time alone.
    programTime_ = ProgramTime();
    // The copies yield the processor to the window: a click is painted at once however
    // busy they are.
    ReplayOptions options = setup.options;
    options.command.niceness = kCopiesNiceness;
    // An empty range shows a busy bar until the first Progress brings a total.
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
    status_->showMessage(
        Utf8("重放 %1 …").arg(QString::fromStdString(setup.options.command.program)));
    job_->Start(options);
}

void AlgorithmReplay::Finished(const ReplayResult& result) {
    progress_->hide();
    cancel_->hide();
    // Checked before the result is looked at: a replay that was replaced is neither reported nor
    // opened, even if it completed before the cancel reached it. The flag is cleared first because
    // Start sets it again if the job still counts as running.
    if (startAgain_ && setup_) {
        startAgain_ = false;
        Start(*setup_);
        return;
    }
    const QString output = QString::fromStdString(result.output);
    // Answers and failures both count as done: 40 answers and 2 failures out of 100 fields read as
    // 42 done. The partial output is not opened as the comparison.
    if (result.cancelled) {
        status_->showMessage(Utf8("重放已取消：%1 场中做完 %2 场")
                                 .arg(result.fields)
                                 .arg(result.answered + result.failures.size()),
                             10000);
        return;
    }
    QString said =
        Utf8("重放完成：%1 场，%2 场失败").arg(result.fields).arg(result.failures.size());
    if (!result.undecodable.empty())
        said += Utf8("，%1 场的回答不能解码").arg(result.undecodable.size());
    if (!result.failures.empty())
        said += Utf8("（第 %1 场：%2）")
                    .arg(result.failures.front().field)
                    .arg(QString::fromStdString(result.failures.front().reason));
    status_->showMessage(said, 15000);
    comparison_->Open(output, 0);
    emit Replayed(output);
}

// A missing program gives an invalid time, which differs from the time of any file that appears
// later.
QDateTime AlgorithmReplay::ProgramTime() const {
    if (!setup_)
        return {};
    return QFileInfo(QString::fromStdString(setup_->options.command.program)).lastModified();
}

void AlgorithmReplay::Watch() {
    // The old paths go first, so at most one program and its folder are watched; the checks are
    // there because Qt warns about an empty list.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    if (!setup_ || !setup_->replayWhenRebuilt)
        return;
    const QFileInfo program(QString::fromStdString(setup_->options.command.program));
    if (!program.isAbsolute() && !program.exists())
        return;  // found on PATH: nothing to watch
    // The folder too: a build often writes a new file in the program's place.
    watcher_.addPath(program.absolutePath());
    // A build may have removed the file for the moment. The folder's notice then leads to
    // ProgramChanged, which calls Watch again and adds the file once it exists.
    if (program.exists())
        watcher_.addPath(program.absoluteFilePath());
}

void AlgorithmReplay::ProgramChanged() {
    if (!setup_ || !setup_->replayWhenRebuilt)
        return;
    const QFileInfo program(QString::fromStdString(setup_->options.command.program));
    // Watched again: a file replaced is no longer the one watched.
    Watch();
    // A folder notice may concern some other file, so an unchanged time ends here. A program that
    // is missing or not yet executable waits for a later notice.
    if (!program.exists() || !program.isExecutable() || program.lastModified() == programTime_)
        return;
    status_->showMessage(Utf8("程序已更新，重放…"), 5000);
    Start(*setup_);
}

}  // namespace smartcar

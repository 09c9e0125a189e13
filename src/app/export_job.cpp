/*
 * Runs one export at a time on a std::thread and reports back through signals on the job's own
 * thread. The worker and the job share a SurveyControl: the job sets its cancel flag, and a 200 ms
 * timer reads its counters for Progress. The outcome is posted as a queued call, so finished_ and
 * the timer are touched only on the job's thread.
 */
#include "export_job.h"

#include <QMetaObject>

#include "records/error.h"

namespace smartcar {

ExportJob::ExportJob(QObject* parent) : QObject(parent) {
    progress_.setInterval(200);
    connect(&progress_, &QTimer::timeout, this, [this] {
        if (control_ != nullptr)
            emit Progress(control_->done.load(), control_->total.load());
    });
}

ExportJob::~ExportJob() {
    Cancel();
}

// Blocks until the worker has returned, which takes as long as the export needs to notice the
// flag. With no export started it does no harm.
void ExportJob::Cancel() {
    if (control_ != nullptr)
        control_->cancel = true;
    if (worker_.joinable())
        worker_.join();
    progress_.stop();
    finished_ = true;
}

void ExportJob::Start(const QString& folder, ExportFormat format, const QString& path,
                      std::optional<NumberRange> range, BookmarkNotes bookmarks) {
    // The previous thread must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    Cancel();
    // A fresh control for each export, so the cancel flag just set for the old one does not stop
    // the new one.
    control_ = std::make_shared<SurveyControl>();
    finished_ = false;
    worker_ = std::thread([this, control = control_, folder = folder.toStdString(), format, path,
                           range, bookmarks = std::move(bookmarks)] {
        QString error;
        try {
            // A run without bookmarks exports as the command line exports it.
            ExportRunToFile(folder, format, path.toStdString(), true, control.get(), range,
                            bookmarks.empty() ? nullptr : &bookmarks);
        } catch (const Error& failure) {
            error = QString::fromStdString(failure.what());
        }
        if (control->cancel)
            return;
        // The job outlives its thread (the destructor joins it), so it can take the result.
        QMetaObject::invokeMethod(
            this,
            [this, path, error] {
                progress_.stop();
                finished_ = true;
                emit Finished(path, error);
            },
            Qt::QueuedConnection);
    });
    progress_.start();
}

}  // namespace smartcar

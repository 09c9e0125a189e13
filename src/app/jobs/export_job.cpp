/*
 * Hands an export to BackgroundWork as two callables, one that does the work and one that reads
 * its progress. Both hold the same SurveyControl as the job, whose cancel flag asks the export to
 * stop. The work returns a further callable that emits Finished, or an empty result when
 * cancelled.
 */
#include "export_job.h"

#include "controls/current_failure.h"
#include "records/error.h"

namespace smartcar {

ExportJob::ExportJob(QObject* parent)
    : QObject(parent), work_(new BackgroundWork(std::chrono::milliseconds(200), this)) {
    connect(work_, &BackgroundWork::Progressed, this, &ExportJob::Progress);
}

ExportJob::~ExportJob() {
    // Only raises the flag; work_ is a child object and is destroyed afterwards by the QObject
    // base.
    if (control_ != nullptr)
        control_->cancel = true;
}

void ExportJob::Cancel() {
    if (control_ != nullptr)
        control_->cancel = true;
    // The flag asks the export itself to stop, while Drop gives up the work at BackgroundWork.
    work_->Drop();
}

void ExportJob::Start(const QString& folder, ExportFormat format, const QString& path,
                      std::optional<NumberRange> range, BookmarkNotes bookmarks) {
    Cancel();
    // The callables capture this local pointer rather than read control_, which the next Start
    // replaces; each export so keeps its own flag and counters for as long as it runs.
    auto control = std::make_shared<SurveyControl>();
    control_ = control;
    work_->Start(
        [this, control, folder = folder.toStdString(), format, path, range,
         bookmarks = std::move(bookmarks)]() -> BackgroundWork::Result {
            QString error;
            try {
                // A run without bookmarks exports as the command line exports it.
                ExportRunToFile(folder, format, path.toStdString(), true, control.get(), range,
                                bookmarks.empty() ? nullptr : &bookmarks);
            } catch (...) {
                // Any failure is this job's, said as such: the window stays up.
                error = QString::fromStdString(CurrentFailure());
            }
            // Checked after the export returns or throws, so an error raised by cancelling is not
            // reported as a failure.
            if (control->cancel)
                return {};
            return [this, path, error] { emit Finished(path, error); };
        },
        [control] { return std::pair<quint64, quint64>(control->done, control->total); });
}

}  // namespace smartcar

/*
 * Runs a report in two stages: the worker function checks the output path and gathers the data,
 * and the closure it returns builds the HTML, writes the file and emits Finished. Both stages
 * share one SurveyControl, which carries the cancel flag in and the progress counts out.
 */
#include "report_job.h"

#include "controls/current_failure.h"
#include "records/error.h"
#include "records/output_file.h"
#include "runs/run_export.h"
#include "runs/run_folder.h"

namespace smartcar {

ReportJob::ReportJob(QObject* parent)
    : QObject(parent), work_(new BackgroundWork(std::chrono::milliseconds(200), this)) {
    connect(work_, &BackgroundWork::Progressed, this, &ReportJob::Progress);
}

ReportJob::~ReportJob() {
    if (control_ != nullptr)
        control_->cancel = true;
}

void ReportJob::Cancel() {
    if (control_ != nullptr)
        control_->cancel = true;
    work_->Drop();
}

void ReportJob::Start(const ReportRequest& request, const QString& path) {
    // The earlier job keeps its own control, now cancelled; the new job gets a separate one, so
    // stopping the old cannot stop the new.
    Cancel();
    auto control = std::make_shared<SurveyControl>();
    control_ = control;
    work_->Start(
        [this, control, request, path]() -> BackgroundWork::Result {
            auto data = std::make_shared<ReportData>();
            QString error;
            try {
                CheckReportOutput(request, path.toStdString());
                *data = GatherReport(request, control.get());
            } catch (...) {
                error = QString::fromStdString(CurrentFailure());
            }
            if (control->cancel)
                return {};
            return [this, control, data, path, error] {
                // A cancel can come after the worker's last look at the flag; without this second
                // look the file would still be written.
                if (control->cancel)
                    return;
                if (!error.isEmpty()) {
                    emit Finished(path, error);
                    return;
                }
                QString failed;
                try {
                    WriteWholeFile(path.toStdString(), ReportHtml(*data));
                } catch (...) {
                    failed = QString::fromStdString(CurrentFailure());
                }
                // Emitted outside the try, so an exception from a connected slot is not taken for
                // a failed write.
                emit Finished(path, failed);
            };
        },
        [control] { return std::pair<quint64, quint64>(control->done, control->total); });
}

}  // namespace smartcar

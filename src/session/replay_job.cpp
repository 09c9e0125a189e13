#include "replay_job.h"

#include "controls/current_failure.h"
#include "records/error.h"

namespace smartcar {

ReplayJob::ReplayJob(QObject* parent)
    : QObject(parent), work_(new BackgroundWork(std::chrono::milliseconds(200), this)) {
    connect(work_, &BackgroundWork::Progressed, this, &ReplayJob::Progress);
}

ReplayJob::~ReplayJob() {
    if (control_ != nullptr)
        control_->Cancel();
}

void ReplayJob::Cancel() {
    if (control_ != nullptr)
        control_->Cancel();
}

void ReplayJob::Start(const ReplayOptions& options) {
    if (control_ != nullptr)
        control_->Cancel();
    auto control = std::make_shared<ReplayControl>();
    control_ = control;
    work_->Start(
        [this, control, options]() -> BackgroundWork::Result {
            // The replay's own failures (a program that cannot start, a folder refused, a
            // full disk) come back as its message; a field's failure is in the result.
            auto result = std::make_shared<ReplayResult>();
            QString failure;
            try {
                *result = ReplayRun(options, control.get());
            } catch (...) {
                // Any failure is this job's, said as such: the window stays up.
                failure = QString::fromStdString(CurrentFailure());
            }
            return [this, result, failure] {
                if (failure.isEmpty())
                    emit Finished(*result);
                else
                    emit Failed(failure);
            };
        },
        [control] {
            return std::pair<quint64, quint64>(control->done.load(), control->total.load());
        });
}

}  // namespace smartcar

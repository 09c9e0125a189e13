#include "replay_job.h"

#include "records/error.h"

namespace smartcar {

ReplayJob::ReplayJob(QObject* parent)
    : QObject(parent), work_(new BackgroundWork(std::chrono::milliseconds(200), this)) {
    connect(work_, &BackgroundWork::Progressed, this, &ReplayJob::Progress);
}

ReplayJob::~ReplayJob() {
    if (control_ != nullptr)
        control_->cancel = true;
}

void ReplayJob::Cancel() {
    if (control_ != nullptr)
        control_->cancel = true;
}

void ReplayJob::Start(const ReplayOptions& options) {
    if (control_ != nullptr)
        control_->cancel = true;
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
            } catch (const Error& error) {
                failure = QString::fromStdString(error.what());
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

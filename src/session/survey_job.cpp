#include "survey_job.h"

#include "controls/current_failure.h"
#include "records/error.h"

namespace smartcar {

SurveyJob::SurveyJob(QObject* parent)
    : QObject(parent), work_(new BackgroundWork(std::chrono::milliseconds(250), this)) {
    connect(work_, &BackgroundWork::Progressed, this, &SurveyJob::Progress);
}

SurveyJob::~SurveyJob() {
    // The worker stops within a file or two and is not waited for.
    if (control_ != nullptr)
        control_->cancel = true;
}

void SurveyJob::Cancel() {
    if (control_ != nullptr)
        control_->cancel = true;
    work_->Drop();
}

void SurveyJob::Start(const QString& folder, std::shared_ptr<RunModel> model) {
    Cancel();
    auto control = std::make_shared<SurveyControl>();
    control_ = control;
    work_->Start(
        [this, control, model, path = folder.toStdString()]() -> BackgroundWork::Result {
            auto survey = std::make_shared<RunSurvey>();
            QString failure;
            try {
                *survey = SurveyRun(path, control.get(), model.get());
            } catch (...) {
                // Any failure is this job's, said as such: the window stays up.
                failure = QString::fromStdString(CurrentFailure());
            }
            if (control->cancel)
                return {};
            // On the window's thread, while this job lives.
            return [this, survey, failure] {
                if (failure.isEmpty()) {
                    emit Finished(survey);
                } else {
                    emit Failed(failure);
                }
            };
        },
        [control] { return std::pair<quint64, quint64>(control->done, control->total); });
}

}  // namespace smartcar

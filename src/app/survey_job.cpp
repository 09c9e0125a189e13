/*
 * Runs one survey at a time on a worker thread and reports progress and outcome on the job's own
 * thread. Both threads share the control block: the timer here reads its counts, and its cancel
 * flag ends the work early. The outcome comes back as a queued call, which counts only while
 * generation_ is still the one its worker was started with.
 */
#include "survey_job.h"

#include <QMetaObject>
#include <QPointer>

#include "records/error.h"

namespace smartcar {

SurveyJob::SurveyJob(QObject* parent) : QObject(parent) {
    progress_.setInterval(250);
    connect(&progress_, &QTimer::timeout, this, [this] {
        if (control_ != nullptr)
            emit Progress(control_->done.load(), control_->total.load());
    });
}

SurveyJob::~SurveyJob() {
    Stop();
}

void SurveyJob::Stop() {
    // The flag has to be set before the join, or the join would wait for the whole survey.
    if (control_ != nullptr)
        control_->cancel = true;
    if (worker_.joinable())
        worker_.join();  // a cancelled survey ends within a file or two
    progress_.stop();
    finished_ = true;
}

void SurveyJob::Cancel() {
    // A worker may have queued its outcome just before the stop; the raised number makes that call
    // drop it.
    ++generation_;
    Stop();
}

void SurveyJob::Start(const QString& folder, std::shared_ptr<RunModel> model) {
    // Joins the earlier worker, as assigning to a thread that is still joinable would end the
    // program.
    Cancel();
    control_ = std::make_shared<SurveyControl>();
    finished_ = false;
    const unsigned generation = generation_;
    QPointer<SurveyJob> self(this);
    worker_ =
        std::thread([self, generation, control = control_, model, path = folder.toStdString()] {
            auto survey = std::make_shared<RunSurvey>();
            QString failure;
            try {
                *survey = SurveyRun(path, control.get(), model.get());
            } catch (const Error& error) {
                failure = QString::fromStdString(error.what());
            }
            // A cancelled survey may be partial, so neither Finished nor Failed is sent for it.
            if (control->cancel)
                return;
            // Handed to the window's thread; a job started since, or gone, drops it there.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, survey, failure] {
                    if (self == nullptr || generation != self->generation_)
                        return;
                    self->progress_.stop();
                    self->finished_ = true;
                    if (failure.isEmpty()) {
                        emit self->Finished(survey);
                    } else {
                        emit self->Failed(failure);
                    }
                },
                Qt::QueuedConnection);
        });
    progress_.start();
}

}  // namespace smartcar

#pragma once

#include <QObject>
#include <memory>

#include "controls/background_work.h"
#include "runs/run_model.h"
#include "runs/run_survey.h"

namespace smartcar {

// Surveys a run off the window's thread (BackgroundWork), reporting its progress while it
// runs and its result on the window's thread. Starting another survey cancels the one
// running; a result of a cancelled survey is never delivered.
class SurveyJob : public QObject {
    Q_OBJECT
  public:
    explicit SurveyJob(QObject* parent = nullptr);
    ~SurveyJob() override;

    // With a model, the survey fills it as it goes (see RunModel).
    void Start(const QString& folder, std::shared_ptr<RunModel> model = nullptr);
    void Cancel();
    bool Running() const { return work_->Running(); }

  signals:
    void Progress(qulonglong done, qulonglong total);
    void Finished(std::shared_ptr<const smartcar::RunSurvey> survey);
    void Failed(const QString& message);

  private:
    BackgroundWork* work_;
    std::shared_ptr<SurveyControl> control_;
};

}  // namespace smartcar

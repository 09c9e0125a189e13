#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <thread>

#include "runs/run_model.h"
#include "runs/run_survey.h"

namespace smartcar {

// Surveys a run on a thread of its own so the window never waits for it; reports its
// progress while it runs and its result on the window's thread. Starting another survey
// cancels the one running; a result of a cancelled survey is never delivered.
class SurveyJob : public QObject {
    Q_OBJECT
  public:
    explicit SurveyJob(QObject* parent = nullptr);
    ~SurveyJob() override;

    // With a model, the survey fills it as it goes (see RunModel).
    void Start(const QString& folder, std::shared_ptr<RunModel> model = nullptr);
    void Cancel();
    bool Running() const { return worker_.joinable() && !finished_; }

  signals:
    void Progress(qulonglong done, qulonglong total);
    void Finished(std::shared_ptr<const smartcar::RunSurvey> survey);
    void Failed(const QString& message);

  private:
    void Stop();

    std::thread worker_;
    std::shared_ptr<SurveyControl> control_;
    QTimer progress_;
    unsigned generation_ = 0;
    bool finished_ = true;
};

}  // namespace smartcar

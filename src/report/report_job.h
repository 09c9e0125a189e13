#pragma once

#include <QObject>
#include <memory>

#include "controls/background_work.h"
#include "run_report.h"

namespace smartcar {

// Makes a report off the window's thread (the surveys, statistics and pictures), then draws
// its plots and writes it on the window's, as the plots are widgets; cancelling leaves no
// file under the chosen name.
class ReportJob : public QObject {
    Q_OBJECT
  public:
    explicit ReportJob(QObject* parent = nullptr);
    ~ReportJob() override;

    void Start(const ReportRequest& request, const QString& path);
    void Cancel();
    bool Running() const { return work_->Running(); }

  signals:
    void Progress(qulonglong done, qulonglong total);
    // An empty message when the file was written; a cancelled report says nothing.
    void Finished(const QString& path, const QString& error);

  private:
    BackgroundWork* work_;
    std::shared_ptr<SurveyControl> control_;
};

}  // namespace smartcar

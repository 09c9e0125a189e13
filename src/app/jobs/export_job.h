#pragma once

#include <QObject>
#include <memory>

#include "controls/background_work.h"
#include "runs/run_export.h"

namespace smartcar {

// Exports a run to a file off the window's thread (BackgroundWork), with progress, so that
// a run of 100,000 fields never freezes the window; cancelling leaves no file under the
// chosen name.
class ExportJob : public QObject {
    Q_OBJECT
  public:
    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    // With bookmarks, the export has their column (none: as the command line writes it).
    void Start(const QString& folder, ExportFormat format, const QString& path,
               std::optional<NumberRange> range = {}, BookmarkNotes bookmarks = {});
    void Cancel();
    bool Running() const { return work_->Running(); }

  signals:
    void Progress(qulonglong done, qulonglong total);
    // An empty message when the file was written; cancelled exports report nothing.
    void Finished(const QString& path, const QString& error);

  private:
    BackgroundWork* work_;
    std::shared_ptr<SurveyControl> control_;
};

}  // namespace smartcar

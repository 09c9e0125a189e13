#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <thread>

#include "runs/run_export.h"

namespace smartcar {

// Exports a run to a file on a thread of its own, with progress, so that a run of 100,000
// fields never freezes the window; cancelling leaves no file under the chosen name.
class ExportJob : public QObject {
    Q_OBJECT
  public:
    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    // With bookmarks, the export has their column (none: as the command line writes it).
    void Start(const QString& folder, ExportFormat format, const QString& path,
               std::optional<NumberRange> range = {}, BookmarkNotes bookmarks = {});
    void Cancel();
    bool Running() const { return worker_.joinable() && !finished_; }

  signals:
    void Progress(qulonglong done, qulonglong total);
    // An empty message when the file was written; cancelled exports report nothing.
    void Finished(const QString& path, const QString& error);

  private:
    std::thread worker_;
    std::shared_ptr<SurveyControl> control_;
    QTimer progress_;
    bool finished_ = true;
};

}  // namespace smartcar

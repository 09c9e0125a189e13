#pragma once

#include <QProgressDialog>
#include <QStatusBar>
#include <optional>
#include <utility>

#include "app/jobs/export_job.h"

namespace smartcar {

// The progress of one export while its job runs, with cancel; when it ends, the file
// written is said in the status line, a failure in a box with the reason. Closes and
// deletes itself.
class ExportProgress : public QProgressDialog {
    Q_OBJECT
  public:
    ExportProgress(ExportJob* job, const QString& path, QStatusBar* statusLine, QWidget* parent);

  private:
    void Finished(const QString& written, const QString& error);

    QStatusBar* statusLine_;
};

// 导出运行…'s file dialog, opened in the run folder. It asks before it replaces an existing
// file; the format follows the filter chosen, or the name's ending. None when cancelled.
std::optional<std::pair<QString, ExportFormat>> AskExportFile(QWidget* parent,
                                                              const QString& runFolder);

}  // namespace smartcar

/*
 * Runs the user's side of an export: asking for the file, showing the job's progress and telling
 * how it ended. AskExportFile yields the path and format before any job exists; ExportProgress is
 * then built around the job and reacts to its signals. Finished closes the dialog first and then
 * reports success or failure through widgets that outlive it.
 */
#include "export_progress.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "controls/utf8.h"

namespace smartcar {

ExportProgress::ExportProgress(ExportJob* job, const QString& path, QStatusBar* statusLine,
                               QWidget* parent)
    : QProgressDialog(QString::fromUtf8("正在导出 %1…").arg(path), QString::fromUtf8("取消"), 0, 0,
                      parent),
      statusLine_(statusLine) {
    setObjectName(QStringLiteral("ExportProgress"));
    setWindowTitle(QString::fromUtf8("导出运行"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the dialog from flashing up for an export that takes less than about 300 ms.
    setMinimumDuration(300);
    // QProgressDialog also emits canceled when its window is closed by the frame, so that stops
    // the job just as the button does.
    connect(this, &QProgressDialog::canceled, job, &ExportJob::Cancel);
    connect(this, &QProgressDialog::canceled, this, &QWidget::close);
    connect(job, &ExportJob::Progress, this, [this](qulonglong done, qulonglong total) {
        // The range starts as 0 to 0, which shows a busy bar, until the first report brings a
        // total. The maximum goes first so that the value is measured against the new range.
        setMaximum(static_cast<int>(total));
        setValue(static_cast<int>(done));
    });
    connect(job, &ExportJob::Finished, this, &ExportProgress::Finished);
}

void ExportProgress::Finished(const QString& written, const QString& error) {
    // Deletion on close is deferred to the event loop, so statusLine_ and parentWidget() can still
    // be used below.
    close();
    if (error.isEmpty()) {
        statusLine_->showMessage(QString::fromUtf8("已导出到 %1").arg(written), 8000);
        return;
    }
    // The box belongs to the dialog's parent, since a child of this dialog would be deleted with
    // it.
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8("导出运行"), error,
                                QMessageBox::Ok, parentWidget());
    box->setObjectName(QStringLiteral("ExportFailed"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

std::optional<std::pair<QString, ExportFormat>> AskExportFile(QWidget* parent,
                                                              const QString& runFolder) {
    const QString csv = Utf8("CSV 文件 (*.csv)");
    const QString jsonl = Utf8("JSON Lines 文件 (*.jsonl)");
    QString filter = csv;
    const QString path = QFileDialog::getSaveFileName(
        parent, Utf8("导出运行"), QDir(runFolder).filePath(QStringLiteral("run.csv")),
        csv + QStringLiteral(";;") + jsonl, &filter);
    if (path.isEmpty())
        return std::nullopt;
    // A known ending beats the filter: "run.csv" stays CSV under the JSON Lines filter, and
    // "run.jsonl" is JSON Lines under the CSV one. Any other name, such as "run.txt", follows the
    // filter. The path is returned as chosen, with no ending added.
    const bool lines =
        path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive) ||
        (filter == jsonl && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive));
    return std::pair(path, lines ? ExportFormat::JsonLines : ExportFormat::Csv);
}

}  // namespace smartcar

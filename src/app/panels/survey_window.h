#pragma once

#include <QDialog>
#include <memory>

#include "report_lines_view.h"
#include "runs/run_survey.h"

namespace smartcar {

// 运行概况: the full survey of the run as a list of its lines (a screenful of stray names,
// every failure), opened by a click on the run in the status bar. Shows the latest survey
// whenever the window gives it one.
class SurveyWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SurveyWindow(QWidget* parent);

    // The survey, or for a survey still running the folder and a word that it is.
    void Show(const std::shared_ptr<const RunSurvey>& survey, const QString& folder);
    ReportLinesView* Lines() const { return lines_; }

  signals:
    // A double click on a line that names fields: the first of them.
    void FieldChosen(std::int32_t field);

  private:
    ReportLinesView* lines_;
};

}  // namespace smartcar

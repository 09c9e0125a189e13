#pragma once

#include <QWidget>
#include <memory>

#include "report_lines_view.h"
#include "runs/run_survey.h"

namespace smartcar {

// 运行概况: the full survey of the run as a list of its lines (a screenful of stray names,
// every failure), a panel of the window opened by a click on the run in the status bar.
class SurveyPanel : public QWidget {
    Q_OBJECT
  public:
    explicit SurveyPanel(QWidget* parent = nullptr);

    // The survey, or for a survey still running the folder and a word that it is.
    void SetSurvey(const std::shared_ptr<const RunSurvey>& survey, const QString& folder);
    ReportLinesView* Lines() const { return lines_; }

  signals:
    // A double click on a line that names fields: the first of them.
    void FieldChosen(std::int32_t field);

  private:
    ReportLinesView* lines_;
};

}  // namespace smartcar

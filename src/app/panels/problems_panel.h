#pragma once

#include <QLabel>
#include <QTableView>
#include <QWidget>

#include "problem_log.h"

namespace smartcar {

// 问题列表: the problem log, a panel of the window (on 回放 floating beside the form, on 分析
// docked with the others). It follows the newest entry unless the user has scrolled away
// from the end.
class ProblemsPanel : public QWidget {
    Q_OBJECT
  public:
    ProblemsPanel(ProblemLog* log, QWidget* parent);

    QTableView* Table() const { return table_; }
    QString SelectedText() const;
    void CopySelection() const;
    // Writes every entry as text; false with a message box when it cannot.
    bool SaveAs(const QString& path);

  signals:
    // A double click on an entry that names a field.
    void FieldChosen(std::int32_t field, bool picture);

  private:
    void ShowDropped(qulonglong dropped);

    ProblemLog* log_;
    QTableView* table_;
    QLabel* dropped_;
    bool followEnd_ = true;
};

}  // namespace smartcar

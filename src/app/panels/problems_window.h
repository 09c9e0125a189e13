#pragma once

#include <QDialog>
#include <QLabel>
#include <QTableView>

#include "problem_log.h"

namespace smartcar {

// 问题列表: the problem log in a window of its own, beside the main window. It follows the
// newest entry unless the user has scrolled away from the end.
class ProblemsWindow : public QDialog {
    Q_OBJECT
  public:
    ProblemsWindow(ProblemLog* log, QWidget* parent);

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

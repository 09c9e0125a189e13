#pragma once

#include <QListView>
#include <QStringListModel>

namespace smartcar {

// A long text report (a survey of 100,000 failing records) as a list of its lines: only
// the lines in sight are laid out, so it opens at once whatever its length, and a line is
// never garbled by the length of another. Lines can be chosen and copied (Ctrl+C); with none
// chosen, the whole report is copied.
class ReportLinesView : public QListView {
    Q_OBJECT
  public:
    explicit ReportLinesView(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    int LineCount() const { return model_.rowCount(); }
    void CopySelection() const;

  private:
    QStringListModel model_;
};

}  // namespace smartcar

#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace smartcar {

// "~/runs/0412" for a folder under the home folder.
QString HomeShortened(const QString& folder);

// The run in the status bar: which folder drive d: stands for and how whole the run is
// (`d: = ~/runs/0412 · 记录 1000 …`); a click asks for the survey.
class RunStatusLine : public QLabel {
    Q_OBJECT
  public:
    explicit RunStatusLine(QWidget* parent = nullptr);
    void Show(const QString& folder, const QString& health);

  signals:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace smartcar

#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace smartcar {

// What a folder the user named opens: the run's folder, or why it opens none. A folder
// whose d/ holds the run (a drive root) opens that run, and `inside` says so.
struct RunToOpen {
    QString folder;   // the run's folder, absolute; empty when refused
    QString refusal;  // in the user's words, when refused
    bool inside = false;
};
RunToOpen FindRunToOpen(const QString& folder);

// The run a dropped folder or file stands for: a folder holding data/ or image/ is a run;
// data/ or image/ itself, or a file in one, stands for the folder above; any other folder
// is taken as given (opening it then says what it lacks). Empty: not a run.
QString RunOfDroppedPath(const QString& path);

// Drops anywhere on one window open a run, also over its boxes that take text drops: an
// application-wide filter that takes a drag of one local file or folder over the window
// and hands the run it stands for to `open`.
class RunDropFilter : public QObject {
    Q_OBJECT
  public:
    RunDropFilter(QWidget* window, std::function<void(const QString&)> open);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::function<void(const QString&)> open_;
};

}  // namespace smartcar

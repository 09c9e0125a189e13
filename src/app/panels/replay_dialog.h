#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <optional>

#include "replay/replay_run.h"

namespace smartcar {

// What 重放算法… asks for: the program and its arguments (the user's own choice, kept in
// the user's settings and nowhere else), the copies at once, the time a field may take,
// the folder the replay goes to (beside the run by default) and whether a rebuilt program
// replays again by itself.
struct ReplaySetup {
    ReplayOptions options;
    bool replayWhenRebuilt = false;
};

class ReplayDialog : public QDialog {
    Q_OBJECT
  public:
    ReplayDialog(const ReplaySetup& setup, QWidget* parent = nullptr);

    // The setup as filled in; none while it is not complete (said beside the buttons).
    std::optional<ReplaySetup> Setup() const;

    // The setup remembered in the user's settings for a run: the program and its
    // arguments, copies, timeout and the rebuilt choice; the output beside the run.
    static ReplaySetup Remembered(const QString& runFolder);
    static void Remember(const ReplaySetup& setup);
    // "<run>-replay" beside the run folder.
    static QString DefaultOutput(const QString& runFolder);

    QLineEdit* Program() const { return program_; }
    QLineEdit* Arguments() const { return arguments_; }
    QLineEdit* Output() const { return output_; }

  private:
    void Check();

    QLineEdit* program_;
    QLineEdit* arguments_;
    QSpinBox* jobs_;
    QDoubleSpinBox* timeout_;
    QLineEdit* output_;
    QCheckBox* rebuilt_;
    QLabel* problem_;
    QString source_;
};

}  // namespace smartcar

#pragma once

#include <QObject>
#include <memory>

#include "controls/background_work.h"
#include "replay/replay_run.h"

namespace smartcar {

// A replay off the window's thread (BackgroundWork), its progress read while it runs and
// its result handed to the window's thread. Cancel ends the program's copies at once; a
// cancelled replay still reports what it did. Its owner going cancels it, so no copy of the
// program outlives the window.
class ReplayJob : public QObject {
    Q_OBJECT
  public:
    explicit ReplayJob(QObject* parent = nullptr);
    ~ReplayJob() override;

    void Start(const ReplayOptions& options);
    void Cancel();
    bool Running() const { return work_->Running(); }

  signals:
    void Progress(qulonglong done, qulonglong total);
    void Finished(const smartcar::ReplayResult& result);
    void Failed(const QString& message);

  private:
    BackgroundWork* work_;
    std::shared_ptr<ReplayControl> control_;
};

}  // namespace smartcar

Q_DECLARE_METATYPE(smartcar::ReplayResult)

#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "controls/timer.h"
#include "error_report.h"
#include "overview/run_strip.h"

namespace smartcar {

// Where the players are: the data and picture playheads, the speed setpoint, and what 开始
// would play as the boxes hold it (从第几场开始, 请输入场数).
struct Playheads {
    std::int32_t data = 0;
    std::int32_t picture = 0;
    std::int32_t setpoint = 0;
    QString startAfter;
    QString count;
};

// Puts the field view (and so the strip and the plots) on the playheads: once after any handler has
// run (what it changed), at most once a frame, and only while the strip or a plot is shown; never
// while nothing happens (an idle window does not wake for it).
class PlayheadPoll : public QObject {
    Q_OBJECT
  public:
    // `read`: where the players are now; none while there are no players.
    PlayheadPoll(ErrorReport* report, RunStrip* strip,
                 std::function<std::optional<Playheads>()> read, QObject* parent);

    Timer* Poll() const { return poll_; }
    void SetShown(bool shown);
    // What the poll does: the playheads put on the strip and the plots now.
    void Put();

  private:
    RunStrip* strip_;
    std::function<std::optional<Playheads>()> read_;
    Timer* poll_;
};

}  // namespace smartcar

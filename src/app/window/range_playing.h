#pragma once

#include <QLineEdit>
#include <QStatusBar>
#include <cstdint>
#include <optional>
#include <utility>

#include "controls/button.h"
#include "controls/timer.h"
#include "playback/data_playback.h"

namespace smartcar {

// The design's controls a range is played through: 从第几场开始 and 请输入场数 are set, then
// 开始 is clicked (重新开始 once 开始 has been used).
struct RangeTransport {
    QLineEdit* startAfter;
    QLineEdit* count;
    Button* start;
    Button* restart;
    QStatusBar* status;
};

// Plays fields first .. last through the design's own transport, as a user typing the two
// boxes and clicking would; looping, each time the count ends on the range's last field it
// goes on from its first again, until another use of the transport (Stop).
class RangePlaying {
  public:
    void Play(const RangeTransport& transport, std::int32_t first, std::int32_t last, bool loop);
    void Stop() { loop_.reset(); }
    // After every step: the range's last field reached with the timer stopped by the count,
    // from its first again.
    void AfterStep(DataPlayback& playback, Timer& step) const;

  private:
    std::optional<std::pair<std::int32_t, std::int32_t>> loop_;
};

}  // namespace smartcar

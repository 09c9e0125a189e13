#pragma once

#include <QAction>

#include "controls/timer.h"
#include "images/image_player.h"
#include "playback/data_playback.h"

namespace smartcar {

// 查看 → 图像跟随数据: every playback step also shows its own field's picture. Off, as at
// every start of the program, everything is as designed; it lasts across the runs opened.
class PictureFollowing {
  public:
    explicit PictureFollowing(QAction* toggle);

    void Set(bool follow);
    bool On() const { return on_; }

    // After every playback step, whether or not it failed: the step's own field's picture,
    // as a picture player's failure of its own when it does not load. `display` is the poll
    // that shows the picture number.
    void AfterStep(const DataPlayback& data, ImagePlayer& pictures, Timer* display) const;

  private:
    QAction* toggle_;
    bool on_ = false;
};

}  // namespace smartcar

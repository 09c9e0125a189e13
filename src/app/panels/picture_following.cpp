/*
 * Keeps a menu action and a flag in step and, while the flag is set, shows the playback's current
 * field in the picture player.
 */
#include "picture_following.h"

#include "controls/handler_dispatch.h"

namespace smartcar {

PictureFollowing::PictureFollowing(QAction* toggle) : toggle_(toggle) {
    toggle_->setCheckable(true);
    QObject::connect(toggle_, &QAction::toggled, toggle_, [this](bool on) { Set(on); });
}

void PictureFollowing::Set(bool follow) {
    on_ = follow;
    // setChecked comes back here through toggled; the comparison ends that round.
    if (toggle_->isChecked() != follow)
        toggle_->setChecked(follow);
}

void PictureFollowing::AfterStep(const DataPlayback& data, ImagePlayer& pictures,
                                 Timer* display) const {
    if (!on_)
        return;
    display->Poke();
    // Run as the image timer's handler, so a failure is reported under that name.
    RunHandler(handlers::ImageTimer, HandlerKind::Timer, [&data, &pictures] {
        pictures.ImageNumber = data.FieldNumber;
        pictures.ShowFieldImage();
    });
}

}  // namespace smartcar

#pragma once

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QObject>
#include <cstdint>
#include <optional>

#include "camera/picture_panel.h"
#include "comparison_run.h"
#include "images/image_player.h"
#include "images/picture_control.h"

namespace smartcar {

// 查看 → 图像: the picture panel docked beside the design's content, hidden until asked
// for and remembered with the layout. It shows what the picture player shows (so also each
// playback step's picture while 图像跟随数据 is on), after each of the player's steps.
// The first time it is opened, where docking it would take its width from the design's
// form (a window narrower than the form and the panel side by side), it opens as a window
// of its own beside the form instead; from then on it is where the user puts it.
class PictureDock : public QObject {
    Q_OBJECT
  public:
    // formWidth: the design's form, which a docked panel must leave whole.
    PictureDock(QMainWindow* window, int formWidth, ComparisonRun* comparison);

    QDockWidget* Dock() const { return dock_; }
    QAction* ShowAction() const { return dock_->toggleViewAction(); }
    PicturePanel* Panel() const { return panel_; }

    // A run opened; returns what the user should be told (its view file set aside).
    // Another run opened (its calibration open in the panel's view file): nothing of the
    // last run's pictures is kept.
    void RunOpened();
    // After any handler that may have moved the picture player: what it shows, when that
    // changed (a field gone to stays shown until the player shows another picture). A
    // hidden panel only notes it: a show at 5 ms must not convert pictures no one sees.
    void AfterPictureStep(const ImagePlayer& player, const PictureControl& image);
    // A field gone to from the analysis: its own picture, whatever the player shows. Read
    // when the panel is shown, not before.
    void ShowField(std::int32_t field);

  private:
    struct PlayerShown {
        std::int32_t asked = 0;
        std::optional<std::int32_t> shown;
        qint64 picture = 0;
        bool operator==(const PlayerShown&) const = default;
    };

    void PlaceOnFirstShow();
    // What was passed on while the panel was hidden, shown now.
    void ShowPending();

    QMainWindow* window_;
    int formWidth_;
    QDockWidget* dock_;
    PicturePanel* panel_;
    std::optional<PlayerShown> player_;  // what the player showed when last passed on
    std::optional<std::int32_t> field_;  // a field gone to, not yet read for a hidden panel
    // The player's picture not yet passed on to a hidden panel, kept as its file stores it:
    // turned upright and converted only if the panel is shown before the next step.
    std::optional<FieldPicture> stepPicture_;
};

}  // namespace smartcar

#pragma once

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QObject>

#include "camera/picture_panel.h"
#include "comparison_run.h"
#include "images/image_player.h"
#include "images/picture_control.h"

namespace smartcar {

// 查看 → 图像: the picture panel docked beside the design's content, hidden until asked
// for and remembered with the layout. It shows what the picture player shows (so also each
// playback step's picture while 图像跟随数据 is on), after each of the player's steps.
class PictureDock : public QObject {
    Q_OBJECT
  public:
    PictureDock(QMainWindow* window, ComparisonRun* comparison);

    QDockWidget* Dock() const { return dock_; }
    QAction* ShowAction() const { return dock_->toggleViewAction(); }
    PicturePanel* Panel() const { return panel_; }

    // A run opened; returns what the user should be told (its view file set aside).
    QString OpenRun(const QString& runFolder);
    // After any handler that may have moved the picture player.
    void AfterPictureStep(const ImagePlayer& player, const PictureControl& image);

  private:
    QDockWidget* dock_;
    PicturePanel* panel_;
};

}  // namespace smartcar

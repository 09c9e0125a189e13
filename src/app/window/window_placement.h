#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QObject>
#include <QRect>

#include "panels_below_form.h"

namespace smartcar {

// The design's size, 1268 x 820, is the restored window's outer frame.
inline constexpr int kRestoredWidth = 1268;
inline constexpr int kRestoredHeight = 820;

// Where the restored window's client area goes so that its outer frame is the design's
// 1268 x 820 centred in the screen's available area, or that whole area when it is smaller;
// taller, up to that area's height, where panels below the form need a client area of
// clientHeight to keep the whole form unscrolled beside them.
QRect RestoredClientGeometry(const QRect& available, const QMargins& frame, int clientHeight = 0);

// The window's place on screen as designed: first shown maximised, restored to the design's
// size centred (placed again once the window manager tells the restored frame), floating
// panels raised with it.
class WindowPlacement : public QObject {
    Q_OBJECT
  public:
    WindowPlacement(QMainWindow* window, PanelsBelowForm* below);

    void ShowAsDesigned();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceRestored();

    QMainWindow* window_;
    PanelsBelowForm* below_;
    bool restorePending_ = false;
    QMargins placedFrame_;  // the frame the restored window was last placed for
};

}  // namespace smartcar

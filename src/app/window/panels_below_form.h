#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QTimer>
#include <optional>

namespace smartcar {

// What a window's geometry allows for a panel docked below the design's form.
struct PanelBelowRoom {
    QRect client;       // the window's client area now
    QRect available;    // the screen's free area (without its panels)
    QMargins frame;     // the window manager's frame around the client area
    int chrome = 0;     // menu bar and status bar
    int scrollBar = 0;  // a horizontal scroll bar, shown while the form is wider than the client
    int panel = 0;      // the panel's height with its title and the dock separator
};

struct PanelBelowPlace {
    bool show = false;
    std::optional<QRect> client;  // where the client area grows to, when it must
};

// Shows the panel only where the form stays unscrolled from top to bottom beside it: as the
// window is, or, for a window that does not fill the screen's height, grown (and centred
// again) to hold both where the screen's free area allows. Otherwise the panel stays hidden.
PanelBelowPlace PlacePanelBelow(const PanelBelowRoom& room);

// Starts the window with the strip below the design's form only where the form keeps all of
// its 729 lines on screen beside it (the design's clicks land where the design puts its
// controls). Until the user shows or hides the strip themselves, the choice is made again
// whenever the window's size settles during its first seconds on screen (a window manager
// maximises it a moment after it is shown), and once more when the default layout is asked
// for; the user's own choice is remembered and wins from then on.
class PanelsBelowForm : public QObject {
    Q_OBJECT
  public:
    PanelsBelowForm(QMainWindow* window, QScrollArea* scroller, QDockWidget* strip);

    // Whether the user has shown or hidden the strip by hand, at any start so far.
    bool UserChose() const;
    // After the window is shown: the strip placed by the rule while its size settles,
    // unless the user chose.
    void StartSettling();
    // The default layout: the rule decides again, now.
    void Forget();
    // The client height that holds the whole form and the strip below it while the strip
    // is shown; 0 while it is hidden or the form is not shown.
    int NeededClientHeight() const;
    // While the form is not shown (another page) the rule rests: the strip there is not
    // below the form, and showing or hiding it there is no choice about 回放.
    void SetResting(bool resting) { resting_ = resting; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place(bool mayGrow);
    PanelBelowRoom Room() const;
    void Chose();

    QMainWindow* window_;
    QScrollArea* scroller_;
    QDockWidget* strip_;
    QTimer settling_;
    bool placing_ = false;
    bool resting_ = false;
};

}  // namespace smartcar

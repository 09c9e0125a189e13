#pragma once

#include <QAction>
#include <QByteArray>
#include <QMainWindow>
#include <QObject>
#include <QStringList>

#include "app/panels/picture_following.h"
#include "app/panels/plot_panels.h"
#include "layout_file.h"
#include "panels_below_form.h"
#include "window_pages.h"

namespace smartcar {

// The panels' places and the plots' values: remembered from one start to the next, put back
// as at the first start (查看 → 恢复默认布局), and saved to or loaded from a file a team
// shares (查看 → 保存布局… / 载入布局…), for both pages at once. One JSON encoding (layout_file.h)
// for the file and the settings alike. 图像跟随数据 is remembered beside them.
class LayoutStore : public QObject {
    Q_OBJECT
  public:
    LayoutStore(QMainWindow* window, PlotPanels* plots, PanelsBelowForm* below,
                PictureFollowing* follow, WindowPages* pages);

    // The panels as they are now are 回放's default: called once they are all built.
    void KeepDefault();
    // As remembered at the last close (an earlier version's settings too), with the page
    // that was shown.
    void Restore();
    void Remember() const;
    // The default of the page shown; the other page stays as it is.
    void RestoreDefault();
    void SaveTo(const QString& path) const;
    // Takes what it can and returns what it could not, one sentence each.
    QStringList LoadFrom(const QString& path);

    QAction* SaveAction;
    QAction* LoadAction;
    QAction* DefaultAction;

  private:
    WindowLayout Current() const;
    // The plots of a layout, then its panels' places; false when the places do not fit.
    bool Apply(const WindowLayout& layout);

    QMainWindow* window_;
    PlotPanels* plots_;
    PanelsBelowForm* below_;
    PictureFollowing* follow_;
    WindowPages* pages_;
};

}  // namespace smartcar

#pragma once

#include <QAction>
#include <QActionGroup>
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QObject>
#include <QTabBar>
#include <array>
#include <functional>

namespace smartcar {

// The window's two pages: 回放, the design's form in the middle with whatever panels the
// user put around it, and 分析, the panels alone with the whole window below the menu. The
// panels are the same widgets on both pages; each page keeps where they stand on it, so a
// page shown again is as it was left. The form is hidden on 分析 (not destroyed): its timers,
// players and readouts go on, and show the field chosen in 分析 when 回放 is shown again.
class WindowPages : public QObject {
    Q_OBJECT
  public:
    enum class Page { Replay = 0, Analysis = 1 };

    // form: the design's form (the window's central widget). firstAnalysisLayout puts the
    // panels where 分析 has them at first, and again on 恢复默认布局 there.
    WindowPages(QMainWindow* window, QWidget* form, std::function<void()> firstAnalysisLayout);

    Page Current() const { return current_; }
    void Show(Page page);
    // A page's panel places as the window's saveState(): the page shown as it is now, the
    // other as it was left; empty for 分析 before it was first laid out.
    QByteArray State(Page page) const;
    // Both pages' places at once (a remembered layout, a layout file), the one shown put
    // into effect now. A page whose state is empty or does not fit this window keeps the
    // places it has (分析 before it was first laid out gets its first layout when shown).
    // False when a state given does not fit.
    bool SetStates(const QByteArray& replay, const QByteArray& analysis);
    // 回放's places at the first start: the panels as they are when called.
    void KeepReplayDefault() { replayDefault_ = window_->saveState(kStateVersion); }
    // 恢复默认布局 on the page shown: 回放's first places, or 分析's first layout.
    void RestoreDefault();

    QTabBar* Tabs;            // in the menu bar's corner
    QAction* ReplayAction;    // 查看 → 回放页面 (Ctrl+1)
    QAction* AnalysisAction;  // 查看 → 分析页面 (Ctrl+2)

    static constexpr int kStateVersion = 1;

  signals:
    void Shown(smartcar::WindowPages::Page page);

  private:
    // The panels where state puts them, and those it does not name hidden; false, and
    // everything left as it was, when the state does not fit.
    bool Apply(const QByteArray& state);
    // Whether a state would fit, the panels left as they are.
    bool Fits(const QByteArray& state);
    // The page shown now put where its state says, or at its first places.
    void PutShownPage();
    void LayOutAnalysis();
    void ShowChecked();

    QMainWindow* window_;
    QWidget* form_;
    std::function<void()> firstAnalysisLayout_;
    Page current_ = Page::Replay;
    std::array<QByteArray, 2> states_;  // the page not shown; the shown one is live
    QByteArray replayDefault_;
    QActionGroup* group_;
};

}  // namespace smartcar

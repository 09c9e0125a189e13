#include "window_pages.h"

#include <QMenuBar>

#include "controls/utf8.h"

namespace smartcar {

WindowPages::WindowPages(QMainWindow* window, QWidget* form,
                         std::function<void()> firstAnalysisLayout)
    : QObject(window),
      window_(window),
      form_(form),
      firstAnalysisLayout_(std::move(firstAnalysisLayout)),
      group_(new QActionGroup(this)) {
    // In the menu bar's corner, so the form loses no line of its height to them.
    Tabs = new QTabBar;
    Tabs->setObjectName(QStringLiteral("PageTabs"));
    Tabs->setAccessibleName(Utf8("页面"));
    Tabs->setDrawBase(false);
    Tabs->setDocumentMode(true);
    Tabs->setExpanding(false);
    Tabs->setFocusPolicy(Qt::NoFocus);
    Tabs->addTab(Utf8("回放"));
    Tabs->addTab(Utf8("分析"));
    Tabs->setTabToolTip(0, Utf8("回放：设计的界面（Ctrl+1）"));
    Tabs->setTabToolTip(1, Utf8("分析：全部窗口给分析面板（Ctrl+2）"));
    window->menuBar()->setCornerWidget(Tabs, Qt::TopRightCorner);
    ReplayAction = new QAction(Utf8("回放页面(&1)"), this);
    ReplayAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    AnalysisAction = new QAction(Utf8("分析页面(&2)"), this);
    AnalysisAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    for (QAction* action : {ReplayAction, AnalysisAction}) {
        action->setCheckable(true);
        group_->addAction(action);
        // Reached from the form and from a panel with the focus alike.
        window->addAction(action);
    }
    ReplayAction->setChecked(true);
    connect(ReplayAction, &QAction::triggered, this, [this] { Show(Page::Replay); });
    connect(AnalysisAction, &QAction::triggered, this, [this] { Show(Page::Analysis); });
    connect(Tabs, &QTabBar::currentChanged, this,
            [this](int index) { Show(index == 1 ? Page::Analysis : Page::Replay); });
}

void WindowPages::ShowChecked() {
    const QSignalBlocker blocker(Tabs);
    Tabs->setCurrentIndex(static_cast<int>(current_));
    (current_ == Page::Replay ? ReplayAction : AnalysisAction)->setChecked(true);
}

QByteArray WindowPages::State(Page page) const {
    if (page == current_)
        return window_->saveState(kStateVersion);
    return states_[static_cast<std::size_t>(page)];
}

bool WindowPages::Apply(const QByteArray& state) {
    const QByteArray before = window_->saveState(kStateVersion);
    // A panel the state does not name (a plot added on the other page) is not left
    // standing where the other page had it.
    for (QDockWidget* dock : window_->findChildren<QDockWidget*>())
        dock->hide();
    if (window_->restoreState(state, kStateVersion))
        return true;
    window_->restoreState(before, kStateVersion);
    return false;
}

bool WindowPages::Fits(const QByteArray& state) {
    const QByteArray before = window_->saveState(kStateVersion);
    // Qt checks a whole state before it moves anything: one that does not fit changes
    // nothing, one that fits is undone at once.
    if (!window_->restoreState(state, kStateVersion))
        return false;
    window_->restoreState(before, kStateVersion);
    return true;
}

void WindowPages::LayOutAnalysis() {
    for (QDockWidget* dock : window_->findChildren<QDockWidget*>())
        dock->hide();
    firstAnalysisLayout_();
}

void WindowPages::PutShownPage() {
    const QByteArray& state = states_[static_cast<std::size_t>(current_)];
    if (current_ == Page::Analysis) {
        if (state.isEmpty() || !Apply(state))
            LayOutAnalysis();
    } else if (state.isEmpty() || !Apply(state)) {
        // Never 分析's places left standing around the form.
        Apply(replayDefault_);
    }
}

void WindowPages::Show(Page page) {
    if (page == current_) {
        ShowChecked();
        return;
    }
    states_[static_cast<std::size_t>(current_)] = window_->saveState(kStateVersion);
    current_ = page;
    ShowChecked();
    // Without the form in the middle the docks share the whole window.
    form_->setVisible(page == Page::Replay);
    PutShownPage();
    emit Shown(page);
}

bool WindowPages::SetStates(const QByteArray& replay, const QByteArray& analysis) {
    bool fit = true;
    const std::array<QByteArray, 2> given = {replay, analysis};
    for (std::size_t page = 0; page < given.size(); ++page) {
        if (given[page].isEmpty())
            continue;
        if (page == static_cast<std::size_t>(current_)) {
            fit = Apply(given[page]) && fit;
        } else if (Fits(given[page])) {
            states_[page] = given[page];
        } else {
            fit = false;
        }
    }
    return fit;
}

void WindowPages::RestoreDefault() {
    if (current_ == Page::Analysis) {
        states_[1].clear();
        LayOutAnalysis();
    } else {
        Apply(replayDefault_);
    }
}

}  // namespace smartcar

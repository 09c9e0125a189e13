// The panels beside the design's content, each a class of its own, created here and
// connected to the window's playheads, its run and each other. With every panel closed the
// window is the design's.
#include <QCloseEvent>
#include <QDir>
#include <QInputDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "controls/utf8.h"
#include "main_window.h"

#include "app/panels/range_menu.h"
#include "overview/strip_differences.h"
#include "run_opening.h"
#include "runs/survey_report.h"

namespace smartcar {

void TForm1::BuildPanels() {
    const auto dock = [this](QWidget* panel, const char* title, const char* name,
                             const char* accessible, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(Utf8(title), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setAccessibleName(Utf8(accessible));
        d->setWidget(panel);
        addDockWidget(area, d);
        return d;
    };
    View = new FieldView(this);
    Strip = new RunStrip;
    Strip->SetFieldView(View);
    StripDock = dock(Strip, "运行全程", "StripDock", "运行全程", Qt::BottomDockWidgetArea);
    StripDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    StripAction = StripDock->toggleViewAction();
    StripAction->setText(Utf8("运行全程(&R)"));
    StripAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(Strip, &RunStrip::FieldChosen, this, &TForm1::GoToField);
    connect(Strip, &RunStrip::PictureChosen, this, &TForm1::GoToPicture);
    connect(Strip, &RunStrip::Said, this,
            [this](const QString& message) { statusBar()->showMessage(message, 5000); });
    connect(Strip, &RunStrip::RangeChosen, this,
            [this](std::int32_t first, std::int32_t last, QPoint where) {
                ShowRangeMenu(this, Session->Folder(), first, last, where,
                              {[this, first, last](bool loop) { PlayFields(first, last, loop); },
                               [this, first, last](const QString& path) {
                                   ExportRunTo(path, ExportFormat::Csv, NumberRange{first, last});
                               },
                               [this, first, last] { TypedRanges->ShowStatistics(first, last); },
                               [this, first, last] { TypedRanges->ZoomTo(first, last); }});
            });
    Marks = new BookmarksPanel(Session->Bookmarks());
    connect(Session, &RunSession::SideFilesOpened, this, [this](const QString& aside) {
        Marks->Reload();
        if (!aside.isEmpty())
            statusBar()->showMessage(aside, 20000);
    });
    MarksDock = dock(Marks, "书签", "MarksDock", "书签面板", Qt::RightDockWidgetArea);
    MarksAction = MarksDock->toggleViewAction();
    MarksAction->setText(Utf8("书签(&B)"));
    AddMarkAction = new QAction(Utf8("添加书签(&M)…"), this);
    AddMarkAction->setShortcut(QKeySequence(Qt::Key_M));
    addAction(AddMarkAction);
    connect(AddMarkAction, &QAction::triggered, this, [this] {
        RunHandler("AddBookmark", HandlerKind::Click, [this] {
            // The field before the dialog: the run goes on meanwhile.
            const std::int32_t field = Playback->FieldNumber;
            // Before any step the playhead stands on field 0, which no run has.
            if (Session->IsClosed()) {
                statusBar()->showMessage(Utf8("未打开运行：先打开一个运行再添加书签"), 5000);
                return;
            }
            if (const auto model = Session->Model(); model == nullptr || !model->IndexOf(field)) {
                statusBar()->showMessage(
                    Utf8("第 %1 场不在这个运行里：先播放或跳到一场再添加书签").arg(field), 5000);
                return;
            }
            Marks->AskAndAdd(field);
        });
    });
    Report->Describe("AddBookmark", Utf8("添加书签"));
    GoToAction = new QAction(Utf8("跳到场(&G)…"), this);
    GoToAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(GoToAction);
    connect(GoToAction, &QAction::triggered, this, [this] {
        RunHandler("GoToTypedField", HandlerKind::Click, [this] { AskAndGoToField(); });
    });
    Report->Describe("GoToTypedField", Utf8("跳到场"));
    Report->Describe("RemoveBookmark", Utf8("删除书签"));
    connect(Marks, &BookmarksPanel::FieldChosen, this, &TForm1::GoToField);
    connect(Marks, &BookmarksPanel::Added, this, [this](std::int32_t field) {
        statusBar()->showMessage(Utf8("已在第 %1 场加上书签").arg(field), 5000);
    });
    connect(Marks, &BookmarksPanel::Changed, Strip,
            [this] { Strip->SetBookmarks(Marks->Store().Bookmarks()); });

    Stats = new StatsPanel(Strip);
    StatsDock = dock(Stats, "统计", "StatsDock", "统计面板", Qt::RightDockWidgetArea);
    StatsAction = StatsDock->toggleViewAction();
    StatsAction->setText(Utf8("统计(&T)"));
    connect(Session, &RunSession::Surveyed, Stats, &StatsPanel::RefreshSoon);
    TypedRanges = new RangeChoice(this, Strip, Stats, StatsDock, [this] {
        const auto model = Session->Model();
        return model != nullptr ? model->Ends() : std::nullopt;
    });
    addAction(TypedRanges->SelectAction);
    connect(TypedRanges->SelectAction, &QAction::triggered, this, [this] {
        RunHandler("SelectTypedRange", HandlerKind::Click, [this] { TypedRanges->Ask(); });
    });
    Report->Describe("SelectTypedRange", Utf8("选择范围"));
    connect(TypedRanges, &RangeChoice::Said, this,
            [this](const QString& message) { statusBar()->showMessage(message, 5000); });
    // The strip's own menu offers the typed ways there.
    Strip->addAction(GoToAction);
    Strip->addAction(TypedRanges->SelectAction);

    Panels = new PlotPanels(this, Strip);
    Plot = Panels->First();
    PlotDock = Panels->FirstDock();
    connect(Panels, &PlotPanels::FieldChosen, this, &TForm1::GoToField);
    Heads = new PlayheadPoll(
        Report, Strip,
        [this]() -> std::optional<Playheads> {
            if (Playback == nullptr || Pictures == nullptr)
                return std::nullopt;
            return Playheads{Playback->FieldNumber, Pictures->ImageNumber, Playback->SpeedSetpoint,
                             Edit4->text(), Edit2->text()};
        },
        this);
    StripPoll = Heads->Poll();
    const auto plotsChanged = [this] {
        Heads->SetShown(StripDock->isVisible() || Panels->AnyShown());
        // The statistics cover every value of the plots.
        Stats->SetValues(Panels->AllValues());
    };
    connect(Panels, &PlotPanels::Changed, this, plotsChanged);
    connect(StripDock, &QDockWidget::visibilityChanged, this, plotsChanged);
    plotsChanged();
    Comparison = new ComparisonRun(Session, Panels, Strip, Stats, statusBar(), this);
    PictureWindow = new PictureDock(this, kContentWidth, Comparison);
    PictureWindow->Panel()->UseViewFile(&Session->Calibration());
    Replays = new AlgorithmReplay(this, statusBar(), Comparison, Session->Replaying());
    addAction(Replays->AgainAction());

    Follower = new RunFollower(Session, Strip, this);
    statusBar()->addPermanentWidget(Follower->Status);
    addAction(Follower->FollowNewestAction);
    Report->Describe("RunWatch", Utf8("跟随写入"));
    connect(Session, &RunSession::Opened, this, &TForm1::RunOpened);
    connect(Session, &RunSession::Closed, this, &TForm1::RunClosed);
    connect(Session, &RunSession::Grew, this, &TForm1::RunGrew);
    connect(Session, &RunSession::Landed, this, [this] {
        // The run's health as the model now holds it, landed files and all.
        const auto survey = Session->Survey();
        ShowRunStatus(QString::fromStdString(
            ModelSummary(*Session->Model(), survey != nullptr ? survey->strayFiles.size() : 0)));
        // The statistics follow (one worker at a time takes up the newest ask).
        if (StatsDock->isVisible())
            Stats->Refresh();
    });
    connect(Follower, &RunFollower::NewestToShow, this, [this](std::int32_t field) {
        GoToField(field);
        Strip->KeepInView(field);
    });

    // Hidden until asked for; the strip where the window has no room for it below the form.
    PanelsBelow = new PanelsBelowForm(this, Scroller, StripDock);
    // (The first plot's dock is made hidden by the plot panels.)
    SurveyView = new SurveyPanel;
    SurveyDock = dock(SurveyView, "运行概况", "SurveyDock", "运行概况", Qt::RightDockWidgetArea);
    connect(SurveyView, &SurveyPanel::FieldChosen, this, &TForm1::GoToField);
    // Shown by a layout too: the survey there is the run's.
    connect(SurveyDock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            SurveyView->SetSurvey(Session->Survey(), Session->Folder());
    });
    ProblemsView = new ProblemsPanel(Problems, nullptr);
    ProblemsDock =
        dock(ProblemsView, "问题列表", "ProblemsDock", "问题列表", Qt::RightDockWidgetArea);
    connect(ProblemsView, &ProblemsPanel::FieldChosen, this,
            [this](std::int32_t field, bool picture) {
                picture ? GoToPicture(field) : GoToField(field);
            });
    for (QDockWidget* d : {SurveyDock, ProblemsDock})
        d->setFloating(true);
    for (QDockWidget* d :
         {StripDock, MarksDock, StatsDock, PictureWindow->Dock(), SurveyDock, ProblemsDock})
        d->hide();
    Pages = new WindowPages(this, Scroller, [this] { LayOutAnalysis(); });
    connect(Pages, &WindowPages::Shown, this, [this](WindowPages::Page page) {
        PanelsBelow->SetResting(page != WindowPages::Page::Replay);
        if (page == WindowPages::Page::Replay && Button1->isVisible())
            Button1->setFocus();
    });
    Layout = new LayoutStore(this, Panels, PanelsBelow, Follow.get(), Pages);
    Layout->KeepDefault();
    Report->Describe("SaveLayout", Utf8("保存布局"));
    Report->Describe("LoadLayout", Utf8("载入布局"));
    Placement = new WindowPlacement(this, PanelsBelow);
}

void TForm1::LayOutAnalysis() {
    if (Panels->Plots().size() < 2)
        Panels->Add({RunValue{RunValue::Kind::P}, RunValue{RunValue::Kind::RowCount}});
    const auto place = [this](QDockWidget* dock, Qt::DockWidgetArea area) {
        dock->setFloating(false);
        addDockWidget(area, dock);
    };
    place(StripDock, Qt::TopDockWidgetArea);
    QDockWidget* plots[] = {Panels->Docks()[0], Panels->Docks()[1]};
    place(plots[0], Qt::LeftDockWidgetArea);
    place(plots[1], Qt::LeftDockWidgetArea);
    splitDockWidget(plots[0], plots[1], Qt::Vertical);
    QDockWidget* picture = PictureWindow->Dock();
    place(StatsDock, Qt::RightDockWidgetArea);
    place(picture, Qt::RightDockWidgetArea);
    // 统计 above 图像 where the screen holds both at their least height below the strip;
    // on a laptop's 768 lines they are tabs, or the window would outgrow the screen (and
    // lose its maximised state to the window manager).
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const int stacked = menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
                        StripDock->minimumSizeHint().height() +
                        StatsDock->minimumSizeHint().height() +
                        picture->minimumSizeHint().height() + 3 * separator;
    const QScreen* where = screen();
    const int frame = windowHandle() != nullptr ? windowHandle()->frameMargins().top() +
                                                      windowHandle()->frameMargins().bottom()
                                                : 0;
    if (where != nullptr && stacked + frame <= where->availableGeometry().height())
        splitDockWidget(StatsDock, picture, Qt::Vertical);
    else
        tabifyDockWidget(StatsDock, picture);
    // 书签 a tab away from 统计, and 问题列表 and 运行概况 when they are asked for.
    for (QDockWidget* d : {MarksDock, ProblemsDock, SurveyDock}) {
        d->setFloating(false);
        tabifyDockWidget(StatsDock, d);
    }
    // Shown once all are in place: never, not even for a moment, wider or taller than
    // the window may be.
    for (QDockWidget* dock : {StripDock, plots[0], plots[1], StatsDock, picture, MarksDock})
        dock->show();
    StatsDock->raise();
    // The plots take most of the width, the strip a band a few rows high; sized once the
    // docks shown have been laid out, or the sizes asked for are taken as shares of none.
    QTimer::singleShot(0, this, [this, plot = QPointer<QDockWidget>(plots[0])] {
        if (plot == nullptr || !StripDock->isVisible())
            return;
        resizeDocks({plot, StatsDock}, {width() * 62 / 100, width() * 38 / 100}, Qt::Horizontal);
        resizeDocks({StripDock}, {std::max(StripDock->minimumSizeHint().height(), height() / 4)},
                    Qt::Vertical);
        // 统计's table whole before 图像 takes the rest, where they are one above the other.
        QDockWidget* picture = PictureWindow->Dock();
        if (!tabifiedDockWidgets(StatsDock).contains(picture))
            resizeDocks({StatsDock, picture}, {height() * 3 / 5, height() * 2 / 5}, Qt::Vertical);
    });
}

void TForm1::RunGrew() {
    Strip->ModelGrew();
    Panels->ModelGrew();
}

void TForm1::PollStrip() {
    Heads->Put();
}

void TForm1::GoToField(std::int32_t field) {
    // The speed chart's real-time window as playing up to here would have left it: the step
    // moves it on from there, backwards too, instead of refusing the field.
    Speed->PlaceWindowAt(DataPlayback::NumberBefore(field));
    const ErrorReport::Browsing browsing(Report);
    Playback->ShowField(field);
    Speed->ShowWindowEndingAt(Playback->FieldNumber);
    Strip->SetDataPlayhead(Playback->FieldNumber);
    // The strip (and the plots with it) zoomed elsewhere moves to hold the playhead.
    Strip->KeepInView(field);
    SayFieldProblems(field);
    // 图像 shows the field gone to; the design's own picture player moves only while the
    // pictures follow the data, and then it showed it already.
    if (!Follow->On())
        PictureWindow->ShowField(field);
}

QString TForm1::RowsOutOfRange() const {
    const std::int32_t rows = Playback->Decoder.Record.LastRowIndex;
    if (!stepShown_ || (rows >= 0 && rows < kRowLimit))
        return {};
    return Utf8("有效行数超出范围（%1）").arg(rows);
}

void TForm1::SayFieldProblems(std::int32_t field) {
    // A failed step has said its failure already.
    if (!stepShown_)
        return;
    QStringList problems;
    if (const QString rows = RowsOutOfRange(); !rows.isEmpty())
        problems << rows;
    // The picture the strip marks, unless the picture player's own step showed it.
    const auto model = Session->Model();
    const auto index = model != nullptr ? model->IndexOf(field) : std::nullopt;
    // The rows were listed by the step; what the strip marks besides is listed here.
    QStringList marked;
    if (index && !Follow->On()) {
        const PictureState picture = model->Picture(*index);
        if (picture == PictureState::Missing)
            marked << Utf8("缺图像");
        else if (picture == PictureState::Refused)
            marked << Utf8("图像有误");
    }
    if (const auto differs = DifferencesIn(Strip->Differences(), field, std::int64_t{field} + 1);
        !differs.empty())
        marked << Utf8("与对比运行不同：%1").arg(DifferenceWords(differs.front()));
    for (const QString& problem : marked)
        Report->Noticed(handlers::Maintimer.design, problem);
    problems << marked;
    // Said as a failure of the step would be; a field without problems leaves no earlier
    // field's word standing.
    Report->Say(handlers::Maintimer.design, problems.join(QStringLiteral(" · ")));
}

void TForm1::CatchUpPictures() {
    // Before the data playback's first step there is no field to catch up with.
    if (Playback == nullptr || Edit3->text().isEmpty())
        return;
    const ErrorReport::Browsing browsing(Report);
    Follow->AfterStep(*Playback, *Pictures, Timer6);
    Captions->UpdatePicture(Pictures->ImageNumber, Pictures->PictureShownFor);
    PictureWindow->AfterPictureStep(*Pictures, *Image1);
}

void TForm1::AskAndGoToField() {
    const auto model = Session->Model();
    const auto ends = model != nullptr ? model->Ends() : std::nullopt;
    if (!ends) {
        statusBar()->showMessage(Utf8("没有可跳到的场：未打开运行"), 5000);
        return;
    }
    // The box takes only the run's numbers; the field shown now is where it starts.
    bool ok = false;
    const int field = QInputDialog::getInt(
        this, Utf8("跳到场"), Utf8("场号（%1 – %2）：").arg(ends->first).arg(ends->second),
        std::clamp(Playback->FieldNumber, ends->first, ends->second), ends->first, ends->second, 1,
        &ok);
    if (!ok)
        return;
    GoToField(field);
    Strip->KeepInView(field);
}

void TForm1::GoToPicture(std::int32_t field) {
    const ErrorReport::Browsing browsing(Report);
    Pictures->ShowPicture(field);
    Strip->SetPicturePlayhead(Pictures->ImageNumber);
}

void TForm1::OpenComparisonRun(const QString& folder) {
    const RunToOpen run = FindRunToOpen(folder);
    if (run.folder.isEmpty()) {
        RefuseRun(folder, run.refusal);
        return;
    }
    Comparison->Open(run.folder);
}

void TForm1::closeEvent(QCloseEvent* event) {
    Layout->Remember();
    QMainWindow::closeEvent(event);
}

}  // namespace smartcar

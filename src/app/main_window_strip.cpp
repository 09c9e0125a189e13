// The strip of the run in its dock, going to a field from it, and the remembered layout.
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "controls/utf8.h"
#include "main_window.h"
#include "records/error.h"
#include "records/output_file.h"
#include "run_opening.h"

namespace smartcar {

namespace {

// RestoreLayout reads these three settings, closeEvent writes them and RestoreDefaultLayout
// removes them, so a key renamed here drops what users have saved under the old one.
const QString kLayoutKey = QStringLiteral("window/layout");
const QString kPlotsKey = QStringLiteral("plot/panels");
const QString kFollowKey = QStringLiteral("view/picturesFollowData");
// Given to both saveState and restoreState. restoreState refuses a state saved under another
// number, so raising it invalidates the remembered layout and the layout files already written.
constexpr int kLayoutVersion = 1;

}  // namespace

// Builds the strip first because the panels after it lean on it: BuildStats hands it to the
// statistics, and AddPlot reads its view and connects to it. This has to run before BuildMenus,
// which puts the actions made here into the view menu.
void TForm1::BuildStrip() {
    Strip = new RunStrip;
    StripDock = new QDockWidget(Utf8("运行全程"), this);
    // saveState and restoreState recognise a dock by its object name, so this name is part of the
    // saved layouts and has to stay the same.
    StripDock->setObjectName(QStringLiteral("StripDock"));
    StripDock->setAccessibleName(Utf8("运行全程"));
    StripDock->setWidget(Strip);
    StripDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, StripDock);
    StripAction = StripDock->toggleViewAction();
    StripAction->setText(Utf8("运行全程(&R)"));
    StripAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The strip and the plots show the playheads, the setpoint and what 开始 would play:
    // put on them once after any handler has run (what it changed), at most once a frame,
    // and never while nothing happens.
    StripPoll = new Timer(handlers::StripPoll, 16, false, this);
    StripPoll->SetPollMode(true);
    // A poll's own end is left out of the connection below; otherwise each poll would ask for the
    // next and the timer would never come to rest.
    StripPoll->SetHandler([this] { PollStrip(); });
    Report->Describe(handlers::StripPoll);
    connect(Report, &ErrorReport::HandlerEnded, StripPoll, [this](const QString& source) {
        if (source != QLatin1String(handlers::StripPoll.design) &&
            source != QLatin1String(handlers::Timer3.design))
            StripPoll->Poke();
    });
    // The poll keeps the strip and the plot on the playheads while either is shown.
    connect(StripDock, &QDockWidget::visibilityChanged, this, [this] { PlotsChanged(); });
    connect(Strip, &RunStrip::FieldChosen, this, [this](std::int32_t field) { GoToField(field); });
    connect(Strip, &RunStrip::PictureChosen, this,
            [this](std::int32_t field) { GoToPicture(field); });
    connect(Strip, &RunStrip::RangeChosen, this,
            [this](std::int32_t first, std::int32_t last, QPoint where) {
                AskForRange(first, last, where);
            });
    // Connected before AddPlot connects the plots to the same signals. Qt calls slots in the order
    // of connection, so the strip has taken in the new fields by the time a plot asks it for its
    // view.
    connect(Survey, &SurveyJob::Progress, Strip, [this] { Strip->ModelGrew(); });
    connect(Survey, &SurveyJob::Finished, Strip, [this] { Strip->ModelGrew(); });
    BuildBookmarks();
    BuildStats();
    BuildPlot();
    // Hidden until asked for, the strip where the window has no room for it below the form.
    PanelsBelow = new PanelsBelowForm(this, Scroller, StripDock);
    StripDock->hide();
    MarksDock->hide();
    StatsDock->hide();
    PlotDock->hide();
    // Taken after the docks are made and hidden, so that RestoreDefaultLayout returns to a window
    // with none of these panels open.
    defaultLayout_ = saveState(kLayoutVersion);
}

void TForm1::BuildBookmarks() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    MarksList = new QListView(panel);
    // The model works on the same store as the window, so changes made through it are seen by
    // Marks as well. Changes go through the model to keep the list's rows in step.
    MarksModel = new BookmarkList(Marks, this);
    MarksList->setModel(MarksModel);
    MarksList->setUniformItemSizes(true);  // rows laid out by one, however many there are
    MarksList->setObjectName(QStringLiteral("MarksList"));
    MarksList->setAccessibleName(Utf8("书签"));
    MarksWhere = new QLabel(panel);
    MarksWhere->setObjectName(QStringLiteral("MarksWhere"));
    MarksWhere->setWordWrap(true);
    // Lets the user copy the path out of the label.
    MarksWhere->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(MarksList);
    layout->addWidget(MarksWhere);
    MarksDock = new QDockWidget(Utf8("书签"), this);
    MarksDock->setObjectName(QStringLiteral("MarksDock"));
    MarksDock->setAccessibleName(Utf8("书签面板"));
    MarksDock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, MarksDock);
    MarksAction = MarksDock->toggleViewAction();
    MarksAction->setText(Utf8("书签(&B)"));
    AddMarkAction = new QAction(Utf8("添加书签(&M)…"), this);
    AddMarkAction->setShortcut(QKeySequence(Qt::Key_M));
    connect(AddMarkAction, &QAction::triggered, this,
            [this] { RunHandler("AddBookmark", HandlerKind::Click, [this] { AddBookmark(); }); });
    // On the window itself too, so that the shortcut does not hang on the menu alone.
    addAction(AddMarkAction);
    // The first argument has to be spelled as in the matching RunHandler call, since it is what
    // ties the wording to the handler.
    Report->Describe("AddBookmark", Utf8("添加书签"));
    Report->Describe("RemoveBookmark", Utf8("删除书签"));
    // A click on a bookmark goes to its field; Delete removes it.
    connect(MarksList, &QListView::clicked, this,
            [this](const QModelIndex& index) { GoToField(index.data(Qt::UserRole).toInt()); });
    auto* remove = new QAction(Utf8("删除书签"), MarksList);
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list itself has the focus; in a text box it goes on deleting
    // characters.
    remove->setShortcutContext(Qt::WidgetShortcut);
    MarksList->addAction(remove);
    // A right click lists the actions added to the widget, here the removal.
    MarksList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, [this] {
        RunHandler("RemoveBookmark", HandlerKind::Click, [this] {
            // No row is current in an empty list, or before one is picked; then nothing is
            // removed.
            if (const QModelIndex at = MarksList->currentIndex(); at.isValid()) {
                // The bookmark is removed by its field number, kept under UserRole, and not by its
                // row. ShowBookmarks then takes its mark off the strip.
                MarksModel->Remove(at.data(Qt::UserRole).toInt());
                ShowBookmarks();
            }
        });
    });
}

namespace {

// An added plot's panel: closing it removes the plot.
class ClosingDock : public QDockWidget {
  public:
    // The callback is run after each close that reaches closeEvent; an empty one is allowed.
    ClosingDock(const QString& title, QWidget* parent, std::function<void()> closed)
        : QDockWidget(title, parent), closed_(std::move(closed)) {}

  protected:
    // The base class handles the close first, and the callback comes last because it takes the
    // dock out of the window. The dock is still inside its own event handler then, which is why
    // RemovePlot uses deleteLater and not delete.
    void closeEvent(QCloseEvent* event) override {
        QDockWidget::closeEvent(event);
        if (closed_)
            closed_();
    }

  private:
    std::function<void()> closed_;
};

}  // namespace

void TForm1::BuildPlot() {
    // A job of its own, so that surveying a comparison run sends no signals to the strip and
    // plots, which listen to Survey.
    CompareSurvey = new SurveyJob(this);
    AddPlot({RunValue{RunValue::Kind::Speed}});
    // Plot and PlotDock stay valid for the window's life because the first plot is never removed:
    // the closing callback in AddPlot demands an index above 0, and ApplyLayout keeps at least one
    // plot.
    Plot = Plots.front();
    PlotDock = PlotDocks.front();
    PlotAction = PlotDock->toggleViewAction();
    PlotAction->setText(Utf8("曲线(&C)"));
    AddPlotAction = new QAction(Utf8("新建曲线面板(&N)"), this);
    connect(AddPlotAction, &QAction::triggered, this, [this] {
        QDockWidget* dock = PlotDocks[std::find(Plots.begin(), Plots.end(),
                                                AddPlot({RunValue{RunValue::Kind::Speed}})) -
                                      Plots.begin()];
        dock->show();
        dock->raise();
    });
    SaveLayoutAction = new QAction(Utf8("保存布局(&S)…"), this);
    connect(SaveLayoutAction, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, Utf8("保存布局"),
                                                          QStringLiteral("smartcar-layout.json"),
                                                          Utf8("布局文件 (*.json)"));
        // An empty path means that the dialog was cancelled.
        if (!path.isEmpty())
            RunHandler("SaveLayout", HandlerKind::Click, [this, path] { SaveLayoutTo(path); });
    });
    LoadLayoutAction = new QAction(Utf8("载入布局(&O)…"), this);
    connect(LoadLayoutAction, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, Utf8("载入布局"), QString(),
                                                          Utf8("布局文件 (*.json)"));
        if (path.isEmpty())
            return;
        RunHandler("LoadLayout", HandlerKind::Click, [this, path] {
            const QStringList problems = LoadLayoutFrom(path);
            // An empty list means that all of the layout was taken over. Problems do not mean that
            // nothing was: LoadLayoutFrom can apply a layout and still report parts it could not
            // use.
            if (problems.isEmpty()) {
                statusBar()->showMessage(Utf8("已载入布局 %1").arg(QDir::toNativeSeparators(path)),
                                         5000);
                return;
            }
            auto* box = new QMessageBox(
                QMessageBox::Warning, windowTitle(),
                Utf8("载入布局 %1：\n%2")
                    .arg(QDir::toNativeSeparators(path), problems.join(QLatin1Char('\n'))),
                QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("LayoutProblems"));
            // Paths and problem texts are shown letter for letter, even where they look like
            // markup.
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open returns at once, so the handler ends while the box is still up; the box deletes
            // itself when closed.
            box->open();
        });
    });
    Report->Describe("SaveLayout", Utf8("保存布局"));
    Report->Describe("LoadLayout", Utf8("载入布局"));
}

// Makes a plot in a dock of its own, brings it to the state the others are in (model, view,
// playhead, comparison) and only then connects it. The first plot gets a plain dock that closing
// merely hides; later ones get a ClosingDock. The window owns the dock and the dock owns the plot,
// so the returned pointer is not the caller's to delete.
ValuePlot* TForm1::AddPlot(std::vector<RunValue> values) {
    auto* plot = new ValuePlot;
    const bool first = Plots.empty();
    // Names the window's saved state knows the panels by: the first "PlotDock", then
    // "PlotDock2", "PlotDock3"… the lowest one free.
    QString name = QStringLiteral("PlotDock");
    // With PlotDock, PlotDock2 and PlotDock4 open, 2 is taken and 3 is free, so the new panel is
    // PlotDock3. The first plot skips the loop and keeps the bare name.
    for (int n = 2; !first; ++n) {
        name = QStringLiteral("PlotDock%1").arg(n);
        if (std::none_of(PlotDocks.begin(), PlotDocks.end(),
                         [&](QDockWidget* d) { return d->objectName() == name; }))
            break;
    }
    QDockWidget* dock = nullptr;
    if (first) {
        dock = new QDockWidget(Utf8("曲线"), this);
    } else {
        // "PlotDock" has 8 characters, so mid(8) of "PlotDock3" leaves "3" for the title. The
        // callback keeps the plot's pointer and not its index, because indexes shift when an
        // earlier plot is removed.
        dock = new ClosingDock(Utf8("曲线 %1").arg(name.mid(8)), this, [this, plot] {
            const auto at = std::find(Plots.begin(), Plots.end(), plot) - Plots.begin();
            // Index 0 is the permanent first plot. A plot no longer in the list gives an index
            // equal to the size, so a second close before the dock is deleted does nothing.
            if (at > 0 && at < static_cast<std::ptrdiff_t>(Plots.size())) {
                RemovePlot(static_cast<std::size_t>(at));
                PlotsChanged();
            }
        });
        // RemovePlot alone deletes the dock; deletion on close as well would give it two owners.
        dock->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    dock->setObjectName(name);
    dock->setAccessibleName(dock->windowTitle());
    plot->setAccessibleName(dock->windowTitle());
    dock->setWidget(plot);
    dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Plots and PlotDocks run in parallel: the same index means the same panel. Both have to be
    // changed together, as here and in RemovePlot.
    Plots.push_back(plot);
    PlotDocks.push_back(dock);
    plot->SetValues(std::move(values));
    // SurveyRunFolder hands a new model to the plots that exist at that time; one added later
    // picks up the current model here.
    plot->SetModel(model_);
    const auto [from, to] = Strip->View();
    plot->SetView(from, to);
    if (Playback != nullptr)
        plot->SetPlayhead(Playback->FieldNumber);
    // The offset is common to all plots, so a new one takes it from the first.
    if (comparison_ != nullptr) {
        plot->SetComparison(comparison_);
        plot->SetComparisonOffset(Plots.front()->ComparisonOffset());
    }
    // Every plot shows the strip's span; a zoom or pan on one moves the strip, which the
    // others follow.
    connect(Strip, &RunStrip::ViewChanged, plot, [this, plot] {
        const auto [from, to] = Strip->View();
        plot->SetView(from, to);
    });
    connect(plot, &ValuePlot::ViewRequested, Strip,
            [this](double from, double to) { Strip->SetView(from, to); });
    connect(plot, &ValuePlot::FieldChosen, this, [this](std::int32_t field) { GoToField(field); });
    connect(plot, &ValuePlot::ComparisonOffsetChanged, this,
            [this](std::int64_t offset) { SetComparisonOffset(offset); });
    connect(plot, &ValuePlot::ComparisonCloseRequested, this, [this] { SetComparison(nullptr); });
    // Connected after SetValues above, so that filling a new plot does not report a half-built
    // panel; the call at the end of this method reports it once.
    connect(plot, &ValuePlot::ValuesChanged, this, [this] { PlotsChanged(); });
    connect(dock, &QDockWidget::visibilityChanged, this, [this] { PlotsChanged(); });
    // Growth of the run can change the strip's view, so the plot takes the view over again before
    // it draws the new fields.
    const auto grew = [this, plot] {
        const auto [from, to] = Strip->View();
        plot->SetView(from, to);
        plot->ModelGrew();
    };
    connect(Survey, &SurveyJob::Progress, plot, grew);
    connect(Survey, &SurveyJob::Finished, plot, grew);
    PlotsChanged();
    return plot;
}

// The index has to be in range and above 0, since Plot and PlotDock point at the first panel.
// Callers call PlotsChanged themselves afterwards, which lets ApplyLayout remove several plots and
// bring the statistics up to date at the end.
void TForm1::RemovePlot(std::size_t at) {
    QDockWidget* gone = PlotDocks[at];
    Plots.erase(Plots.begin() + static_cast<std::ptrdiff_t>(at));
    PlotDocks.erase(PlotDocks.begin() + static_cast<std::ptrdiff_t>(at));
    // Taking the dock out hides it, which can call PlotsChanged through visibilityChanged. The
    // lists are already shortened by then, so the leaving plot is not counted.
    removeDockWidget(gone);
    gone->deleteLater();
}

// To be called whenever a panel is shown or hidden, a plot comes or goes, or a plot's values
// change.
void TForm1::PlotsChanged() {
    // The poll keeps the strip and the plots on the playheads while any is shown.
    const bool shown =
        StripDock->isVisible() || std::any_of(PlotDocks.begin(), PlotDocks.end(),
                                              [](QDockWidget* d) { return d->isVisible(); });
    StripPoll->SetEnabled(shown);
    StripPoll->Poke();
    // The statistics cover every value of the plots.
    if (Stats != nullptr) {
        // The values are strung together in the order of the plots. One shown in two plots is in
        // the list twice.
        std::vector<RunValue> values;
        for (const ValuePlot* plot : Plots)
            values.insert(values.end(), plot->Values().begin(), plot->Values().end());
        Stats->SetValues(values);
    }
}

// A null model closes the comparison everywhere. With a model, the plots have to get it first,
// because the first plot works out the automatic offset from it; where it finds none, 0 is used.
void TForm1::SetComparison(std::shared_ptr<const RunModel> model) {
    comparison_ = std::move(model);
    for (ValuePlot* plot : Plots)
        plot->SetComparison(comparison_);
    if (comparison_ == nullptr) {
        Strip->SetComparison(nullptr, 0);
        Stats->SetComparison(nullptr, 0);
        return;
    }
    SetComparisonOffset(Plots.front()->AutomaticOffset().value_or(0));
    Strip->SetComparison(comparison_, Plots.front()->ComparisonOffset());
    Stats->SetComparison(comparison_, Plots.front()->ComparisonOffset());
}

// Moves the comparison in all views together, whichever plot the change came from. With no
// comparison open, only the plots are told.
void TForm1::SetComparisonOffset(std::int64_t offset) {
    for (ValuePlot* plot : Plots)
        plot->SetComparisonOffset(offset);
    if (comparison_ != nullptr) {
        Strip->SetComparison(comparison_, offset);
        Stats->SetComparison(comparison_, offset);
    }
}

// The new run is surveyed into a model of its own, and SetComparison is called only when that has
// finished. Until then, and also if the survey fails, a comparison already open stays on show.
void TForm1::OpenComparisonRun(const QString& folder) {
    const RunToOpen run = FindRunToOpen(folder);
    if (run.folder.isEmpty()) {
        RefuseRun(folder, run.refusal);
        return;
    }
    auto model = std::make_shared<RunModel>();
    PlotDock->show();
    // Without a time limit the message stays until the result, or the failure, replaces it.
    statusBar()->showMessage(Utf8("对比运行 %1 概况…").arg(QDir::toNativeSeparators(run.folder)));
    const QString shown = QDir::toNativeSeparators(run.folder);
    // Drops the connections of an earlier opening. Its callback would otherwise run as well when
    // this survey finishes, and put the earlier model on show.
    disconnect(CompareSurvey, nullptr, this, nullptr);
    connect(CompareSurvey, &SurveyJob::Finished, this, [this, model, shown] {
        SetComparison(model);
        statusBar()->showMessage(Utf8("对比运行 %1，偏移 %2 场（右键菜单可改）")
                                     .arg(shown)
                                     .arg(Plot->ComparisonOffset()),
                                 10000);
    });
    connect(CompareSurvey, &SurveyJob::Failed, this,
            [this](const QString& message) { statusBar()->showMessage(message, 10000); });
    CompareSurvey->Start(run.folder, model);
}

// Writes the docks' positions and each plot's values in the order of Plots, the order in which
// ApplyLayout gives them back.
void TForm1::SaveLayoutTo(const QString& path) {
    WindowLayout layout;
    layout.docks = saveState(kLayoutVersion);
    for (const ValuePlot* plot : Plots)
        layout.plots.push_back(plot->Values());
    const QByteArray json = LayoutJson(layout);
    // The view points into json, which has to outlive the call.
    WriteWholeFile(path.toStdString(), std::string_view(json.constData(), json.size()));
    statusBar()->showMessage(Utf8("已保存布局 %1").arg(QDir::toNativeSeparators(path)), 5000);
}

// Returns the problems in words for the user, and an empty list when there were none. A file that
// cannot be opened or is too large changes nothing in the window.
QStringList TForm1::LoadLayoutFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Utf8("无法读取布局文件：%1").arg(file.errorString())};
    // A layout file is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMostBytes = 1 << 20;
    // The limit is 1048576 bytes; a file of exactly that size is still read.
    if (file.size() > kMostBytes)
        return {Utf8("这不是 smartcar-replay 的布局文件（太大）")};
    const LayoutReading reading = ReadLayoutJson(file.readAll());
    QStringList problems = reading.problems;
    if (reading.layout) {
        // Plots come before positions: restoreState can only place docks that already exist under
        // their names. A layout without positions leaves the panels where they are.
        ApplyLayout(*reading.layout);
        if (!reading.layout->docks.isEmpty() &&
            !restoreState(reading.layout->docks, kLayoutVersion))
            problems << Utf8("布局文件里面板的位置无法使用，面板保持原处");
    }
    return problems;
}

// Sets only the plots and their values; the callers restore the positions afterwards, once the
// docks exist.
void TForm1::ApplyLayout(const WindowLayout& layout) {
    // As many plots as the layout has (one at the least), each with its values.
    const std::size_t wanted = std::max<std::size_t>(1, layout.plots.size());
    // Removed from the end, so the first plot survives. From three plots to a layout of one,
    // indexes 2 and then 1 go.
    while (Plots.size() > wanted)
        RemovePlot(Plots.size() - 1);
    while (Plots.size() < wanted)
        AddPlot({});
    // For a layout without plots this loop does nothing, and the one remaining plot keeps the
    // values it has.
    for (std::size_t k = 0; k < layout.plots.size(); ++k)
        Plots[k]->SetValues(layout.plots[k]);
    PlotsChanged();
}

void TForm1::BuildStats() {
    Stats = new StatsPanel(Strip);
    StatsDock = new QDockWidget(Utf8("统计"), this);
    StatsDock->setObjectName(QStringLiteral("StatsDock"));
    StatsDock->setAccessibleName(Utf8("统计面板"));
    StatsDock->setWidget(Stats);
    addDockWidget(Qt::RightDockWidgetArea, StatsDock);
    StatsAction = StatsDock->toggleViewAction();
    StatsAction->setText(Utf8("统计(&T)"));
    // Worked out again a moment after what it depends on settles, while it is shown.
    auto* settle = new QTimer(this);
    // Each start begins the 120 ms anew, so a drag that changes the view at 0, 50 and 100 ms leads
    // to one refresh, at about 220 ms.
    settle->setSingleShot(true);
    settle->setInterval(120);
    connect(settle, &QTimer::timeout, Stats, [this] {
        // Visibility is checked when the time is up, so a panel closed meanwhile costs nothing.
        // Opening it starts the timer too, which brings it up to date.
        if (StatsDock->isVisible())
            Stats->Refresh();
    });
    const auto later = [settle] { settle->start(); };
    connect(StatsDock, &QDockWidget::visibilityChanged, settle, later);
    connect(Survey, &SurveyJob::Finished, settle, later);
    connect(Strip, &RunStrip::ViewChanged, settle, later);
    connect(Strip, &RunStrip::SelectionChanged, settle, later);
}

void TForm1::AddBookmark() {
    const std::int32_t field = Playback->FieldNumber;  // before the dialog: the run goes on
    const auto old = Marks.At(field);
    bool ok = false;
    // An existing note is filled in, so adding a bookmark where there is one edits its note. An
    // empty note with OK still sets the bookmark; only ok tells that from a cancel.
    const QString note = QInputDialog::getText(this, Utf8("添加书签"),
                                               Utf8("第 %1 场的备注（可以不填）：").arg(field),
                                               QLineEdit::Normal, old ? old->note : QString(), &ok);
    if (ok)
        AddBookmarkAt(field, note);
}

void TForm1::AddBookmarkAt(std::int32_t field, const QString& note) {
    MarksModel->Add(field, note);
    ShowBookmarks();
    statusBar()->showMessage(Utf8("已在第 %1 场加上书签").arg(field), 5000);
}

// Brings the label and the strip's marks into line with the store. The list model does neither, so
// this has to follow each change to Marks.
void TForm1::ShowBookmarks() {
    MarksWhere->setText(
        Marks.Where().isEmpty()
            ? QString()
            : (Marks.Beside() ? Utf8("保存在运行文件夹：%1") : Utf8("保存在用户数据文件夹：%1"))
                  .arg(QDir::toNativeSeparators(Marks.Where())));
    Strip->SetBookmarks(Marks.Bookmarks());
}

void TForm1::PollStrip() {
    // OpenRunFolder drops both and builds them anew; a poll that finds either missing has nothing
    // to show.
    if (Playback == nullptr || Pictures == nullptr)
        return;
    Strip->SetDataPlayhead(Playback->FieldNumber);
    for (ValuePlot* plot : Plots)
        plot->SetPlayhead(Playback->FieldNumber);
    Strip->SetPicturePlayhead(Pictures->ImageNumber);
    Strip->SetSetpoint(Playback->SpeedSetpoint);
    // What Start would play: from the field after Edit4, Edit2 fields; nothing while the
    // boxes do not convert.
    bool firstOk = false;
    bool countOk = false;
    // Read in 64 bits, so that a number too large for a field still converts and is then turned
    // away by the range check.
    const std::int64_t first = Edit4->text().trimmed().toLongLong(&firstOk);
    const std::int64_t count = Edit2->text().trimmed().toLongLong(&countOk);
    // With 99 in Edit4 and 50 in Edit2 the span starts at 100 and has 50 fields. The largest
    // 32-bit number is excluded because one more would not fit.
    if (firstOk && countOk && first >= INT32_MIN && first < INT32_MAX) {
        Strip->SetPlaySpan(static_cast<std::int32_t>(first + 1), count);
    } else {
        Strip->SetPlaySpan(0, 0);
    }
}

// For field 412 the number is set to 411 and a single step brings it to 412. The subtraction is
// done unsigned because it wraps there, while signed overflow is undefined: -2147483648 becomes
// 2147483647.
void TForm1::GoToField(std::int32_t field) {
    // The step adds one before it reads, in 32 bits as it counts.
    Playback->FieldNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    // Lives to the end of the method, so it covers the step below.
    const ErrorReport::Browsing browsing(Report);
    Maintimer->RunOnce();
    // Shown at once and read back from the playback after the step, without waiting for the next
    // poll.
    Strip->SetDataPlayhead(Playback->FieldNumber);
}

// The picture's counterpart of GoToField, with the same wrap at the lowest number; the data
// playhead stays where it is.
void TForm1::GoToPicture(std::int32_t field) {
    Pictures->ImageNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    const ErrorReport::Browsing browsing(Report);
    ImageTimer->RunOnce();
    Strip->SetPicturePlayhead(Pictures->ImageNumber);
}

// popup returns before anything is chosen, so the actions hold copies of the two field numbers,
// and the menu deletes itself when it closes.
void TForm1::AskForRange(std::int32_t first, std::int32_t last, QPoint where) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("RangeMenu"));
    menu->addSection(Utf8("第 %1 – %2 场").arg(first).arg(last));
    menu->addAction(Utf8("播放此段(&P)"), this,
                    [this, first, last] { PlayFields(first, last, false); });
    menu->addAction(Utf8("循环播放此段(&L)"), this,
                    [this, first, last] { PlayFields(first, last, true); });
    menu->addAction(Utf8("导出此段为 CSV(&E)…"), this, [this, first, last] {
        const QString path = QFileDialog::getSaveFileName(
            this, Utf8("导出此段"),
            QDir(RunFolder()).filePath(QStringLiteral("run-%1-%2.csv").arg(first).arg(last)),
            Utf8("CSV 文件 (*.csv)"));
        if (!path.isEmpty())
            ExportFieldsTo(path, ExportFormat::Csv, NumberRange{first, last});
    });
    menu->popup(where);
}

// Starts the range again only if a loop is set, the timer has stopped, and it stopped on the last
// field. A stop in mid-range therefore stays a stop. For a loop over 100 to 149, a stop at 149
// sets the number to 99, and the next step plays 100.
void TForm1::LoopRange() {
    // The count rule stopped the playback on the range's last field: from its first again.
    if (!loop_ || Maintimer->Enabled() || Playback->FieldNumber != loop_->second)
        return;
    Playback->FieldNumber =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(loop_->first) - 1u);
    Maintimer->SetEnabled(true);
}

// Puts back what closeEvent saved, the plots before the positions, so that the docks the saved
// state names are there to be placed.
void TForm1::RestoreLayout() {
    QSettings settings;
    // The plots with their values as they were; a name this version does not know is
    // passed over.
    if (settings.contains(kPlotsKey)) {
        // One list of value names for each plot. Without the key, as on a first start, the plot
        // made by BuildPlot stays as it is.
        std::vector<std::vector<std::string>> names;
        for (const QVariant& plot : settings.value(kPlotsKey).toList()) {
            names.emplace_back();
            for (const QString& name : plot.toStringList())
                names.back().push_back(name.toStdString());
        }
        ApplyLayout({QByteArray(), ReadPlots(names).plots});
    }
    const QByteArray saved = settings.value(kLayoutKey).toByteArray();
    if (!saved.isEmpty())
        restoreState(saved, kLayoutVersion);
    // With nothing saved, the pictures do not follow the data.
    SetPicturesFollowData(settings.value(kFollowKey, false).toBool());
}

// Goes back to a single speed plot before the positions, since defaultLayout_ was taken with only
// that plot open.
void TForm1::RestoreDefaultLayout() {
    ApplyLayout({QByteArray(), {{RunValue{RunValue::Kind::Speed}}}});
    restoreState(defaultLayout_, kLayoutVersion);
    PanelsBelow->Forget();
    // The saved copies go too, so the old arrangement does not return if the program ends without
    // closeEvent; a normal close saves the window as it then is.
    QSettings().remove(kLayoutKey);
    QSettings().remove(kPlotsKey);
    QSettings().remove(kFollowKey);
    SetPicturesFollowData(false);
}

// Saves the layout before the base class handles the close, while the panels are still as the user
// left them.
void TForm1::closeEvent(QCloseEvent* event) {
    QSettings settings;
    settings.setValue(kLayoutKey, saveState(kLayoutVersion));
    QVariantList plots;
    for (const ValuePlot* plot : Plots) {
        QStringList names;
        for (const RunValue& v : plot->Values())
            names << QString::fromStdString(v.Name());
        // A plot without values is saved as an empty list, so the number of plots and their order
        // are kept.
        plots << names;
    }
    settings.setValue(kPlotsKey, plots);
    settings.setValue(kFollowKey, PicturesFollowData());
    QMainWindow::closeEvent(event);
}

}  // namespace smartcar

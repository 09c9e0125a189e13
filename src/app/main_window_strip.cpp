// The strip of the run in its dock, going to a field from it, and the remembered layout.
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "main_window.h"
#include "run_opening.h"

namespace smartcar {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QString kLayoutKey = QStringLiteral("window/layout");
const QString kPlotValuesKey = QStringLiteral("plot/values");
constexpr int kLayoutVersion = 1;

// Room for the strip below the design's content without scrolling it: the content, the
// menu and status bars and the frame, and the strip's own height.
constexpr int kStripRoom = 729 + 90 + 170;

}  // namespace

void TForm1::BuildStrip() {
    Strip = new RunStrip;
    StripDock = new QDockWidget(Utf8("运行全程"), this);
    StripDock->setObjectName(QStringLiteral("StripDock"));
    StripDock->setAccessibleName(Utf8("运行全程"));
    StripDock->setWidget(Strip);
    StripDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, StripDock);
    StripAction = StripDock->toggleViewAction();
    StripAction->setText(Utf8("运行全程(&R)"));
    StripAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    StripPoll = new Timer(handlers::StripPoll, 40, false, this);
    StripPoll->SetHandler([this] { PollStrip(); });
    Report->Describe(handlers::StripPoll);
    // The poll keeps the strip and the plot on the playheads while either is shown.
    connect(StripDock, &QDockWidget::visibilityChanged, this,
            [this] { StripPoll->SetEnabled(StripDock->isVisible() || PlotDock->isVisible()); });
    connect(Strip, &RunStrip::FieldChosen, this, [this](std::int32_t field) { GoToField(field); });
    connect(Strip, &RunStrip::PictureChosen, this,
            [this](std::int32_t field) { GoToPicture(field); });
    connect(Strip, &RunStrip::RangeChosen, this,
            [this](std::int32_t first, std::int32_t last, QPoint where) {
                AskForRange(first, last, where);
            });
    connect(Survey, &SurveyJob::Progress, Strip, [this] { Strip->update(); });
    connect(Survey, &SurveyJob::Finished, Strip, [this] { Strip->update(); });
    BuildBookmarks();
    BuildStats();
    BuildPlot();
    // Hidden until asked for where the screen has no room for it beside the design.
    StripDock->hide();
    MarksDock->hide();
    StatsDock->hide();
    PlotDock->hide();
    defaultLayout_ = saveState(kLayoutVersion);
}

void TForm1::BuildBookmarks() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    MarksList = new QListWidget(panel);
    MarksList->setObjectName(QStringLiteral("MarksList"));
    MarksList->setAccessibleName(Utf8("书签"));
    MarksWhere = new QLabel(panel);
    MarksWhere->setObjectName(QStringLiteral("MarksWhere"));
    MarksWhere->setWordWrap(true);
    MarksWhere->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(MarksList);
    layout->addWidget(MarksWhere);
    MarksDock = new QDockWidget(Utf8("书签"), this);
    MarksDock->setObjectName(QStringLiteral("MarksDock"));
    MarksDock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, MarksDock);
    MarksAction = MarksDock->toggleViewAction();
    MarksAction->setText(Utf8("书签(&B)"));
    AddMarkAction = new QAction(Utf8("添加书签(&M)…"), this);
    AddMarkAction->setShortcut(QKeySequence(Qt::Key_M));
    connect(AddMarkAction, &QAction::triggered, this,
            [this] { RunHandler("AddBookmark", HandlerKind::Click, [this] { AddBookmark(); }); });
    addAction(AddMarkAction);
    Report->Describe("AddBookmark", Utf8("添加书签"));
    Report->Describe("RemoveBookmark", Utf8("删除书签"));
    // A click on a bookmark goes to its field; Delete removes it.
    connect(MarksList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { GoToField(item->data(Qt::UserRole).toInt()); });
    auto* remove = new QAction(Utf8("删除书签"), MarksList);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    MarksList->addAction(remove);
    MarksList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, [this] {
        RunHandler("RemoveBookmark", HandlerKind::Click, [this] {
            if (QListWidgetItem* item = MarksList->currentItem()) {
                Marks.Remove(item->data(Qt::UserRole).toInt());
                ShowBookmarks();
            }
        });
    });
}

void TForm1::BuildPlot() {
    Plot = new ValuePlot;
    CompareSurvey = new SurveyJob(this);
    PlotDock = new QDockWidget(Utf8("曲线"), this);
    PlotDock->setObjectName(QStringLiteral("PlotDock"));
    PlotDock->setWidget(Plot);
    PlotDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, PlotDock);
    PlotAction = PlotDock->toggleViewAction();
    PlotAction->setText(Utf8("曲线(&C)"));
    // The plot shows the strip's span; a zoom or pan on it moves the strip, which it follows.
    connect(Strip, &RunStrip::ViewChanged, Plot, [this] {
        const auto [from, to] = Strip->View();
        Plot->SetView(from, to);
    });
    connect(Plot, &ValuePlot::ViewRequested, Strip,
            [this](double from, double to) { Strip->SetView(from, to); });
    connect(Plot, &ValuePlot::FieldChosen, this, [this](std::int32_t field) { GoToField(field); });
    connect(PlotDock, &QDockWidget::visibilityChanged, this,
            [this] { StripPoll->SetEnabled(StripDock->isVisible() || PlotDock->isVisible()); });
    connect(Survey, &SurveyJob::Progress, Plot, [this] {
        const auto [from, to] = Strip->View();
        Plot->SetView(from, to);
        Plot->update();
    });
    connect(Survey, &SurveyJob::Finished, Plot, [this] {
        const auto [from, to] = Strip->View();
        Plot->SetView(from, to);
        Plot->update();
    });
}

void TForm1::OpenComparisonRun(const QString& folder) {
    const RunToOpen run = FindRunToOpen(folder);
    if (run.folder.isEmpty()) {
        RefuseRun(folder, run.refusal);
        return;
    }
    auto model = std::make_shared<RunModel>();
    PlotDock->show();
    statusBar()->showMessage(Utf8("对比运行 %1 概况…").arg(QDir::toNativeSeparators(run.folder)));
    const QString shown = QDir::toNativeSeparators(run.folder);
    disconnect(CompareSurvey, nullptr, this, nullptr);
    connect(CompareSurvey, &SurveyJob::Finished, this, [this, model, shown] {
        Plot->SetComparison(model);
        if (const auto offset = Plot->AutomaticOffset())
            Plot->SetComparisonOffset(*offset);
        statusBar()->showMessage(Utf8("对比运行 %1，偏移 %2 场（右键菜单可改）")
                                     .arg(shown)
                                     .arg(Plot->ComparisonOffset()),
                                 10000);
    });
    connect(CompareSurvey, &SurveyJob::Failed, this,
            [this](const QString& message) { statusBar()->showMessage(message, 10000); });
    CompareSurvey->Start(run.folder, model);
}

void TForm1::BuildStats() {
    Stats = new StatsPanel(Strip);
    StatsDock = new QDockWidget(Utf8("统计"), this);
    StatsDock->setObjectName(QStringLiteral("StatsDock"));
    StatsDock->setWidget(Stats);
    addDockWidget(Qt::RightDockWidgetArea, StatsDock);
    StatsAction = StatsDock->toggleViewAction();
    StatsAction->setText(Utf8("统计(&T)"));
    // Worked out again a moment after what it depends on settles, while it is shown.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(120);
    connect(settle, &QTimer::timeout, Stats, [this] {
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
    const QString note = QInputDialog::getText(this, Utf8("添加书签"),
                                               Utf8("第 %1 场的备注（可以不填）：").arg(field),
                                               QLineEdit::Normal, old ? old->note : QString(), &ok);
    if (ok)
        AddBookmarkAt(field, note);
}

void TForm1::AddBookmarkAt(std::int32_t field, const QString& note) {
    Marks.Add(field, note);
    ShowBookmarks();
    statusBar()->showMessage(Utf8("已在第 %1 场加上书签").arg(field), 5000);
}

void TForm1::ShowBookmarks() {
    MarksList->clear();
    for (const Bookmark& b : Marks.Bookmarks()) {
        auto* item =
            new QListWidgetItem(b.note.isEmpty() ? Utf8("第 %1 场").arg(b.field)
                                                 : Utf8("第 %1 场 — %2").arg(b.field).arg(b.note),
                                MarksList);
        item->setData(Qt::UserRole, b.field);
    }
    MarksWhere->setText(
        Marks.Where().isEmpty()
            ? QString()
            : (Marks.Beside() ? Utf8("保存在运行文件夹：%1") : Utf8("运行文件夹不可写，保存在：%1"))
                  .arg(QDir::toNativeSeparators(Marks.Where())));
    Strip->SetBookmarks(Marks.Bookmarks());
}

void TForm1::PollStrip() {
    if (Playback == nullptr || Pictures == nullptr)
        return;
    Strip->SetDataPlayhead(Playback->FieldNumber);
    Plot->SetPlayhead(Playback->FieldNumber);
    Strip->SetPicturePlayhead(Pictures->ImageNumber);
    Strip->SetSetpoint(Playback->SpeedSetpoint);
    // What Start would play: from the field after Edit4, Edit2 fields; nothing while the
    // boxes do not convert.
    bool firstOk = false;
    bool countOk = false;
    const std::int64_t first = Edit4->text().trimmed().toLongLong(&firstOk);
    const std::int64_t count = Edit2->text().trimmed().toLongLong(&countOk);
    if (firstOk && countOk && first >= INT32_MIN && first < INT32_MAX) {
        Strip->SetPlaySpan(static_cast<std::int32_t>(first + 1), count);
    } else {
        Strip->SetPlaySpan(0, 0);
    }
}

void TForm1::GoToField(std::int32_t field) {
    // The step adds one before it reads, in 32 bits as it counts.
    Playback->FieldNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    Maintimer->RunOnce();
    Strip->SetDataPlayhead(Playback->FieldNumber);
}

void TForm1::GoToPicture(std::int32_t field) {
    Pictures->ImageNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(field) - 1u);
    ImageTimer->RunOnce();
    Strip->SetPicturePlayhead(Pictures->ImageNumber);
}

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

void TForm1::LoopRange() {
    // The count rule stopped the playback on the range's last field: from its first again.
    if (!loop_ || Maintimer->Enabled() || Playback->FieldNumber != loop_->second)
        return;
    Playback->FieldNumber =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(loop_->first) - 1u);
    Maintimer->SetEnabled(true);
}

void TForm1::RestoreLayout() {
    QSettings settings;
    // The plot's values as they were; a name this version does not know is passed over.
    if (settings.contains(kPlotValuesKey)) {
        std::vector<RunValue> values;
        for (const QString& name : settings.value(kPlotValuesKey).toStringList()) {
            if (const auto v = ValuePlot::ByName(name.toStdString()))
                values.push_back(*v);
        }
        Plot->SetValues(values);
    }
    const QByteArray saved = settings.value(kLayoutKey).toByteArray();
    if (!saved.isEmpty() && restoreState(saved, kLayoutVersion))
        return;
    // First start: the strip shows where the screen has room for it below the design.
    StripDock->setVisible(screen()->availableGeometry().height() >= kStripRoom);
}

void TForm1::RestoreDefaultLayout() {
    restoreState(defaultLayout_, kLayoutVersion);
    StripDock->setVisible(screen()->availableGeometry().height() >= kStripRoom);
    QSettings().remove(kLayoutKey);
    QSettings().remove(kPlotValuesKey);
    Plot->SetValues({RunValue{RunValue::Kind::Speed}});
}

void TForm1::closeEvent(QCloseEvent* event) {
    QSettings settings;
    settings.setValue(kLayoutKey, saveState(kLayoutVersion));
    QStringList names;
    for (const RunValue& v : Plot->Values())
        names << QString::fromStdString(v.Name());
    settings.setValue(kPlotValuesKey, names);
    QMainWindow::closeEvent(event);
}

}  // namespace smartcar

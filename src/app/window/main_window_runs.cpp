// The window's share of opening runs: the menus, the folder in the status bar with the
// run's health, drops, and the survey window. Nothing here changes what the design's
// controls do; a user who never opens another run sees the window as designed.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstdint>

#include "app/panels/about_box.h"
#include "app/panels/export_progress.h"
#include "app/panels/help_menu.h"
#include "app/panels/problems_panel.h"
#include "app/panels/survey_panel.h"
#include "controls/utf8.h"
#include "main_window.h"
#include "records/drive_path.h"
#include "records/error.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "run_opening.h"
#include "run_status_line.h"
#include "runs/survey_report.h"

namespace smartcar {

// Builds the menu bar and carries out its commands on the open run: opening, closing, surveying,
// playing, exporting, reporting and printing. A chosen folder passes through FindRunToOpen to the
// session, whose Opened and Closed signals, connected in BuildPanels, come back to RunOpened and
// RunClosed. These rebuild the form's content where needed and give the model to the strip and the
// plots. BuildPanels has to run before the menus are built, because they take in actions owned by
// the panels, the pages and the layout store.
void TForm1::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Utf8("文件(&F)"));
    OpenRunAction = file->addAction(Utf8("打开运行(&O)…"), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, Utf8("打开运行：选择含有 data 和 image 的文件夹"), Session->Folder());
        if (!folder.isEmpty())
            OpenRun(folder);
    });
    OpenRunAction->setShortcut(QKeySequence::Open);
    CompareAction = file->addAction(Utf8("打开对比运行(&C)…"), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, Utf8("打开对比运行：选择含有 data 和 image 的文件夹"), Session->Folder());
        if (!folder.isEmpty())
            OpenComparisonRun(folder);
    });
    CloseRunAction = file->addAction(Utf8("关闭运行(&W)"), this, [this] { Session->Close(); });
    CloseRunAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    PlayWholeRunAction =
        file->addAction(Utf8("播放整个运行(&P)"), this, [this] { PlayWholeRun(); });
    SurveyAction = file->addAction(Utf8("运行概况(&S)"), this, [this] { ShowSurvey(); });
    // The files as they are now; the playheads, the range, the strip's view and the
    // bookmarks stay.
    ReloadAction = file->addAction(Utf8("重新载入(&R)"), this, [this] { SurveyRunFolder(); });
    ReloadAction->setShortcut(QKeySequence::Refresh);
    ExportAction = file->addAction(Utf8("导出运行(&E)…"), this, [this] {
        if (const auto file = AskExportFile(this, Session->Folder()))
            ExportRunTo(file->first, file->second);
    });
    ReportAction = file->addAction(Utf8("生成报告(&G)…"), this, [this] { MakeReport(); });
    PdfAction = file->addAction(Utf8("导出 PDF(&D)…"), this, [this] { ExportAnalysisPdf(); });
    PrintAction = file->addAction(Utf8("打印(&P)…"), this, [this] { PrintAnalysis(); });
    PrintAction->setShortcut(QKeySequence::Print);
    file->addSeparator();
    file->addAction(Replays->AskAction());
    file->addAction(Replays->AgainAction());
    file->addSeparator();
    QuitAction = file->addAction(Utf8("退出(&X)"), this, [this] { close(); });
    QMenu* view = menuBar()->addMenu(Utf8("查看(&V)"));
    view->addAction(Pages->ReplayAction);
    view->addAction(Pages->AnalysisAction);
    view->addSeparator();
    ProblemsAction = view->addAction(Utf8("问题列表(&L)"), this, [this] { ShowProblems(); });
    view->addAction(FollowAction);
    view->addAction(GoToAction);
    view->addAction(TypedRanges->SelectAction);
    view->addSeparator();
    for (QAction* panel :
         {StripAction, MarksAction, Panels->ShowAction, Panels->AddAction, StatsAction,
          PictureWindow->ShowAction(), AddMarkAction, Follower->FollowNewestAction})
        view->addAction(panel);
    view->addSeparator();
    for (QAction* layout : {Layout->SaveAction, Layout->LoadAction, Layout->DefaultAction})
        view->addAction(layout);
    QMenu* help = menuBar()->addMenu(Utf8("帮助(&H)"));
    ShortcutsAction = help->addAction(Utf8("快捷键(&K)"), this, [this] {
        // One window at a time: choosing the command again while it is open brings the same one
        // forward. Its list is read from the menu bar when the window is made.
        if (shortcutsWindow_ == nullptr) {
            shortcutsWindow_ = new ShortcutsDialog(ShortcutLines(menuBar()), this);
            shortcutsWindow_->setAttribute(Qt::WA_DeleteOnClose);
        }
        shortcutsWindow_->show();
        shortcutsWindow_->raise();
    });
    GuideAction = help->addAction(Utf8("使用说明(&U)"), this,
                                  [this] { OpenUserGuide(UserGuidePath(), statusBar()); });
    help->addSeparator();
    AboutAction =
        help->addAction(Utf8("关于(&A)"), this, [this] { ShowAboutBox(this, Session->Folder()); });
}

// An empty folder in the answer means refusal: the reason is shown and the session is not touched.
void TForm1::OpenRun(const QString& folder) {
    const RunToOpen run = FindRunToOpen(folder);
    if (run.folder.isEmpty()) {
        RefuseRun(folder, run.refusal);
        return;
    }
    OpenRunFolder(QFileInfo(run.folder));
    // Said after the opening, since the run is then not the folder picked: picking X with the run
    // in X/d opens X/d, and the message names X.
    if (run.inside)
        statusBar()->showMessage(Utf8("%1 里没有 data 和 image，已打开其中 d 文件夹里的运行")
                                     .arg(HomeShortened(QFileInfo(folder).absoluteFilePath())),
                                 10000);
}

void TForm1::OpenRunFolder(const QFileInfo& info) {
    Session->Open(info.absoluteFilePath());
}

// Used for another run and for a closed one. Playback and Pictures become null first, and the
// playhead poll yields nothing while either is null. The helper objects all go before the widget
// holding the old controls is deleted.
void TForm1::StartAnew(const QString& folder) {
    Problems->MarkRun(folder);
    // As if the program had just started on this folder: the content with every control,
    // timer and chart is built anew, the old one with its timers goes.
    Playback.reset();
    Pictures.reset();
    Captions.reset();
    Charts.reset();
    Speed.reset();
    Track.reset();
    // takeWidget hands the old content over to the caller, so it has to be deleted here.
    delete Scroller->takeWidget();
    BuildContent();
    Report->ForgetAll();
    // The button with the focus may have gone with the old content, so the new Button1 takes it,
    // but only where the replay page is the one in view.
    if (isVisible() && Pages->Current() == WindowPages::Page::Replay)
        Button1->setFocus();
    Replays->SetRun(folder);
    PictureWindow->RunOpened();
}

// With again set, the run is the one already open: the content and its playheads stay and only the
// replays are told. Otherwise StartAnew comes first, so the model set below meets fresh controls.
void TForm1::RunOpened(const QString& folder, bool again) {
    if (again) {
        Replays->SetRun(folder);
    } else {
        StartAnew(folder);
        // Another run: the range and cursors chosen on the last one mean nothing here.
        View->Reset();
    }
    // A placeholder until SurveyFinished, or the handler of Landed, puts the run's summary in its
    // place.
    ShowRunStatus(Utf8("概况…"));
    // The same folder surveyed again keeps the strip's view; another run starts whole.
    Strip->SetModel(Session->Model(), Strip->Model() != nullptr && again);
    Panels->SetModel(Session->Model(), RunName(Session->Folder()));
}

// Takes the same way as a new run, through StartAnew, then empties what StartAnew leaves alone:
// the strip, the plots, the view's range and the follower's status.
void TForm1::RunClosed() {
    StartAnew(Session->Folder());
    Strip->SetModel(nullptr);
    Panels->SetModel(nullptr);
    View->Reset();
    Follower->Status->clear();
    // 图像 as at start, not the closed run's last picture.
    PictureWindow->Panel()->ShowPicture(0, std::nullopt, QImage());
    ShowRunStatus(Utf8("未打开运行"));
}

void TForm1::SurveyRunFolder() {
    if (!Session->Reload())
        statusBar()->showMessage(Utf8("未打开运行"), 5000);
}

// Also used for a comparison run. The box is opened without waiting, so the caller goes on at
// once, and it deletes itself when closed. Both texts go into one arg call, so a %2 in a folder's
// name is not taken for the place of the reason; plain text keeps markup characters in either as
// they are.
void TForm1::RefuseRun(const QString& folder, const QString& why) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(),
                        Utf8("无法打开运行 %1：%2").arg(folder, why), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("RefusedRun"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TForm1::ShowRunStatus(const QString& health) {
    RunStatus->Show(Session->Folder(), health);
}

// A hidden survey panel is passed over here; it fetches the session's survey when its dock becomes
// visible.
void TForm1::SurveyFinished(const std::shared_ptr<const RunSurvey>& survey) {
    ShowRunStatus(QString::fromStdString(SurveySummary(*survey)));
    if (SurveyDock->isVisible())
        SurveyView->SetSurvey(survey, Session->Folder());
}

// Plays from the survey's first record to its last as one range, once: records 3, 4 and 7 give 3
// to 7. It needs a finished survey, not just an open run.
void TForm1::PlayWholeRun() {
    const auto survey = Session->Survey();
    if (survey == nullptr || survey->records.empty()) {
        // The closed session is asked about first, so that its missing survey is not reported as
        // one still under way.
        statusBar()->showMessage(Session->IsClosed() ? Utf8("未打开运行")
                                 : survey == nullptr ? Utf8("运行概况还没有完成")
                                                     : Utf8("这个运行没有记录"),
                                 5000);
        return;
    }
    PlayFields(survey->records.front(), survey->records.back(), false);
}

// The controls are passed at each call, not kept by Ranges from an earlier one, because StartAnew
// replaces them with every new run.
void TForm1::PlayFields(std::int32_t first, std::int32_t last, bool loop) {
    Ranges.Play({Edit4, Edit2, Button2, Button9, statusBar()}, first, last, loop);
}

// The survey is set before showing because a dock that is already visible sends no change of
// visibility to refresh it. It may still be null while the survey runs.
void TForm1::ShowSurvey() {
    SurveyView->SetSurvey(Session->Survey(), Session->Folder());
    ShowPanel(SurveyDock, {640, 420});
}

void TForm1::ExportRunTo(const QString& path, ExportFormat format,
                         std::optional<NumberRange> range) {
    if (Session->IsClosed()) {
        statusBar()->showMessage(Utf8("未打开运行：没有可导出的运行"), 5000);
        return;
    }
    // The progress display is made before the export starts, so that it is there from the
    // beginning.
    new ExportProgress(Export, path, statusBar(), this);
    Export->Start(Session->Folder(), format, path, range, Session->Bookmarks().Notes());
}

void TForm1::MakeReport() {
    if (Session->IsClosed()) {
        statusBar()->showMessage(Utf8("未打开运行：没有可生成报告的运行"), 5000);
        return;
    }
    // Beside the run, not in it: the run's folders hold what the car wrote.
    const QString folder = Session->Folder();
    // Without cleanPath a trailing slash would make dir() the run itself: "/runs/a/" becomes
    // "/runs/a", whose dir() is "/runs", and the suggested report lands beside the run.
    const QFileInfo run(QDir::cleanPath(folder));
    const QString path = QFileDialog::getSaveFileName(
        this, Utf8("生成报告"), run.dir().filePath(RunName(folder) + Utf8("-报告.html")),
        Utf8("HTML 文件 (*.html)"));
    if (!path.isEmpty())
        MakeReportTo(path);
}

// Asks nothing, so it can be called with a path at hand; it therefore checks for a closed session
// itself. The request gathers the window's state at this moment: the selection if there is one,
// the plotted values and the comparison run with its offset.
void TForm1::MakeReportTo(const QString& path) {
    if (Session->IsClosed())
        return;
    ReportRequest request;
    request.run = Session->Folder().toStdString();
    if (const auto selection = View->Selection()) {
        request.from = selection->first;
        request.to = selection->second;
    }
    // Each value goes in once, in the order first met: plots of P and RowCount and then of P again
    // give P, RowCount. A repeated value would otherwise be requested twice.
    for (const RunValue& v : Panels->AllValues()) {
        if (std::find(request.values.begin(), request.values.end(), v) == request.values.end())
            request.values.push_back(v);
    }
    if (Session->ComparisonModel() != nullptr) {
        request.compare = Session->ComparisonFolder().toStdString();
        request.offset = Session->ComparisonOffset();
    }
    // A range of 0 to 0 shows a busy bar until the first Progress signal brings a total.
    auto* progress =
        new QProgressDialog(Utf8("正在生成报告 %1…").arg(path), Utf8("取消"), 0, 0, this);
    progress->setObjectName(QStringLiteral("ReportProgress"));
    progress->setWindowTitle(Utf8("生成报告"));
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setMinimumDuration(300);
    connect(progress, &QProgressDialog::canceled, Reports, &ReportJob::Cancel);
    // The dialog is the context of this connection and of the one for Finished, so both end with
    // it and the captured pointer is not used afterwards. They are made before Start, so no signal
    // comes too early for them.
    connect(Reports, &ReportJob::Progress, progress, [progress](qulonglong done, qulonglong total) {
        progress->setMaximum(static_cast<int>(total));
        progress->setValue(static_cast<int>(done));
    });
    connect(
        Reports, &ReportJob::Finished, progress,
        [this, progress](const QString& written, const QString& error) {
            // Closing deletes the dialog, through WA_DeleteOnClose. A QProgressDialog also emits
            // canceled when closed, so Cancel is called here even after a report that succeeded.
            progress->close();
            if (error.isEmpty()) {
                statusBar()->showMessage(Utf8("报告已写到 %1").arg(written), 8000);
                return;
            }
            auto* box = new QMessageBox(QMessageBox::Warning, Utf8("生成报告"), error,
                                        QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("ReportFailed"));
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::SingleShotConnection);
    Reports->Start(request, path);
}

namespace {

// What of the 分析 page goes on paper: the plots shown (all, when none is), the strip where
// it is shown and 统计's figures where it has some, under the title a saved figure has.
PrintedAnalysis OnPaper(const PlotPanels& panels, RunStrip* strip, const StatsPanel& stats) {
    PrintedAnalysis what;
    // Plots and Docks run in parallel: dock k holds plot k, and both lists must keep the same
    // order.
    for (std::size_t k = 0; k < panels.Plots().size(); ++k) {
        if (panels.Docks()[k]->isVisible())
            what.plots.push_back(panels.Plots()[k]);
    }
    if (what.plots.empty())
        what.plots = panels.Plots();
    // The title comes from the first plot even when that one is hidden, and front() needs at least
    // one plot to exist.
    what.title = panels.Plots().front()->FigureTitle();
    // The strip as it is on screen, or not at all: hidden, it keeps a size of no use.
    what.strip = strip->isVisible() ? strip : nullptr;
    what.statsText = stats.Text();
    return what;
}

}  // namespace

// Returns an empty string on success and the reason otherwise; showing it is left to the caller.
// The PDF is drawn into memory first, so a refused path leaves no half-written file behind.
QString TForm1::ExportAnalysisPdfTo(const QString& path, PrintLayout layout) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer before the buffer is read, so that nothing is added to
        // the bytes afterwards.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(Panels->Plots().front()->FigureTitle());
        pdf.setCreator(QStringLiteral("smartcar-replay"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The qualified name is needed: inside the class, PrintAnalysis alone finds the member
        // that takes no arguments.
        smartcar::PrintAnalysis(pdf, OnPaper(*Panels, Strip, *Stats), layout);
    }
    try {
        // Never into the run's own folders, as every file the window writes.
        CheckExportOutput(Session->Folder().toStdString(), path.toStdString(), true);
        // The length is given explicitly because a PDF can hold zero bytes, which would cut the
        // text short if it were taken as a C string.
        WriteWholeFile(path.toStdString(),
                       std::string_view(buffer.data().constData(), buffer.data().size()));
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

void TForm1::ExportAnalysisPdf() {
    if (Session->IsClosed()) {
        statusBar()->showMessage(Utf8("未打开运行：没有可导出的分析"), 5000);
        return;
    }
    const QString folder = Session->Folder();
    const QString path = QFileDialog::getSaveFileName(
        this, Utf8("导出 PDF"),
        QFileInfo(QDir::cleanPath(folder)).dir().filePath(RunName(folder) + Utf8("-分析.pdf")),
        Utf8("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    bool ok = false;
    const QStringList layouts{Utf8("每页一个曲线"), Utf8("全部在一页")};
    const QString chosen =
        QInputDialog::getItem(this, Utf8("导出 PDF"), Utf8("版式："), layouts, 0, false, &ok);
    if (!ok)
        return;
    // The layout is told by its label, so the two labels have to differ; anything but the second
    // means one plot per page.
    const QString error = ExportAnalysisPdfTo(
        path, chosen == layouts[1] ? PrintLayout::AllOnOne : PrintLayout::PlotPerPage);
    if (error.isEmpty()) {
        statusBar()->showMessage(Utf8("已导出到 %1").arg(path), 8000);
        return;
    }
    QMessageBox box(QMessageBox::Warning, Utf8("导出 PDF"),
                    Utf8("无法保存到 %1：%2").arg(path, error), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TForm1::PrintAnalysis() {
    if (Session->IsClosed()) {
        statusBar()->showMessage(Utf8("未打开运行：没有可打印的分析"), 5000);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(Utf8("打印分析"));
    // The layout as a tab of the printer's own dialog.
    auto* tab = new QWidget;
    // The print dialog uses the widget's window title as the tab's label.
    tab->setWindowTitle(Utf8("版式"));
    auto* perPage = new QRadioButton(Utf8("每页一个曲线"), tab);
    auto* allOnOne = new QRadioButton(Utf8("全部在一页"), tab);
    perPage->setAccessibleName(perPage->text());
    allOnOne->setAccessibleName(allOnOne->text());
    perPage->setChecked(true);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(perPage);
    layout->addWidget(allOnOne);
    layout->addStretch();
    dialog.setOptionTabs({tab});
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The buttons are read and the panels collected only after the dialog is accepted, so the
    // print shows the plots and the strip as they stand then.
    smartcar::PrintAnalysis(
        printer, OnPaper(*Panels, Strip, *Stats),
        allOnOne->isChecked() ? PrintLayout::AllOnOne : PrintLayout::PlotPerPage);
}

void TForm1::ShowProblems() {
    ShowPanel(ProblemsDock, {760, 360});
}

// The size counts only the first time a floating dock is shown. An unset "placed" property reads
// as false, and once set it keeps later calls from moving the dock. A docked panel is shown where
// it is and not marked, so it is still centred if it is first shown floating later.
void TForm1::ShowPanel(QDockWidget* dock, QSize size) {
    // Floating for the first time: over the window's middle at its own size, as the
    // windows these panels were came up; later where the user left it.
    if (dock->isFloating() && !dock->property("placed").toBool()) {
        dock->setProperty("placed", true);
        QRect place(QPoint(), size);
        place.moveCenter(geometry().center());
        dock->setGeometry(place);
    }
    dock->show();
    dock->raise();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Only a temporary message makes the status bar clickable; text in its permanent widgets does
    // not count as currentMessage. The release is then consumed, while every other event goes on
    // to the base class.
    if (watched == statusBar() && event->type() == QEvent::MouseButtonRelease &&
        !statusBar()->currentMessage().isEmpty()) {
        ShowProblems();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace smartcar

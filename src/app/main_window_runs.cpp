// The window's share of opening runs: the menus, the folder in the status bar with the
// run's health, drops, and the survey window. Nothing here changes what the design's
// controls do; a user who never opens another run sees the window as designed.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdint>
#include <limits>

#include "controls/utf8.h"
#include "export_progress.h"
#include "main_window.h"
#include "problems_window.h"
#include "records/drive_path.h"
#include "records/record_file.h"
#include "run_opening.h"
#include "runs/survey_report.h"
#include "survey_window.h"

namespace smartcar {

namespace {

// "~/runs/0412" for a folder under the home folder.
QString Shown(const QString& folder) {
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
}

}  // namespace

void TForm1::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Utf8("文件(&F)"));
    OpenRunAction = file->addAction(Utf8("打开运行(&O)…"), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, Utf8("打开运行：选择含有 data 和 image 的文件夹"), runFolder_);
        if (!folder.isEmpty())
            OpenRun(folder);
    });
    OpenRunAction->setShortcut(QKeySequence::Open);
    CompareAction = file->addAction(Utf8("打开对比运行(&C)…"), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, Utf8("打开对比运行：选择含有 data 和 image 的文件夹"), runFolder_);
        if (!folder.isEmpty())
            OpenComparisonRun(folder);
    });
    PlayWholeRunAction =
        file->addAction(Utf8("播放整个运行(&P)"), this, [this] { PlayWholeRun(); });
    SurveyAction = file->addAction(Utf8("运行概况(&S)"), this, [this] { ShowSurvey(); });
    // The files as they are now; the playheads, the range, the strip's view and the
    // bookmarks stay.
    ReloadAction = file->addAction(Utf8("重新载入(&R)"), this, [this] { SurveyRunFolder(); });
    ReloadAction->setShortcut(QKeySequence::Refresh);
    ExportAction = file->addAction(Utf8("导出运行(&E)…"), this, [this] {
        // The dialog asks before it replaces an existing file; the format follows the
        // filter chosen, or the name's ending.
        const QString csv = Utf8("CSV 文件 (*.csv)");
        const QString jsonl = Utf8("JSON Lines 文件 (*.jsonl)");
        QString filter = csv;
        const QString path = QFileDialog::getSaveFileName(
            this, Utf8("导出运行"), QDir(runFolder_).filePath(QStringLiteral("run.csv")),
            csv + QStringLiteral(";;") + jsonl, &filter);
        if (path.isEmpty())
            return;
        const bool lines =
            path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive) ||
            (filter == jsonl && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive));
        ExportRunTo(path, lines ? ExportFormat::JsonLines : ExportFormat::Csv);
    });
    file->addSeparator();
    QuitAction = file->addAction(Utf8("退出(&X)"), this, [this] { close(); });
    QMenu* view = menuBar()->addMenu(Utf8("查看(&V)"));
    ProblemsAction = view->addAction(Utf8("问题列表(&L)"), this, [this] { ShowProblems(); });
    FollowAction = view->addAction(Utf8("图像跟随数据(&F)"));
    Follow = std::make_unique<PictureFollowing>(FollowAction);
    view->addSeparator();
    view->addAction(StripAction);
    view->addAction(MarksAction);
    view->addAction(PlotAction);
    view->addAction(AddPlotAction);
    view->addAction(StatsAction);
    view->addAction(AddMarkAction);
    view->addAction(FollowNewestAction);
    view->addSeparator();
    view->addAction(SaveLayoutAction);
    view->addAction(LoadLayoutAction);
    DefaultLayoutAction =
        view->addAction(Utf8("恢复默认布局(&D)"), this, [this] { RestoreDefaultLayout(); });
    QMenu* help = menuBar()->addMenu(Utf8("帮助(&H)"));
    AboutAction = help->addAction(Utf8("关于(&A)"), this, [this] { ShowAbout(); });
}

void TForm1::OpenRun(const QString& folder) {
    const RunToOpen run = FindRunToOpen(folder);
    if (run.folder.isEmpty()) {
        RefuseRun(folder, run.refusal);
        return;
    }
    OpenRunFolder(QFileInfo(run.folder));
    if (run.inside)
        statusBar()->showMessage(Utf8("%1 里没有 data 和 image，已打开其中 d 文件夹里的运行")
                                     .arg(Shown(QFileInfo(folder).absoluteFilePath())),
                                 10000);
}

void TForm1::OpenRunFolder(const QFileInfo& info) {
    runFolder_ = info.absoluteFilePath();
    SetDriveFolder('d', runFolder_.toStdString());
    Problems->MarkRun(runFolder_);
    // As if the program had just started on this folder: the content with every control,
    // timer and chart is built anew, the old one with its timers goes.
    Playback.reset();
    Pictures.reset();
    Captions.reset();
    Charts.reset();
    Speed.reset();
    Track.reset();
    delete Scroller->takeWidget();
    BuildContent();
    Report->ForgetAll();
    if (isVisible())
        Button1->setFocus();
    Marks.Close();
    MarksModel->Reset();
    surveyedFolder_.clear();  // a run opened starts whole, also when it is the same again
    SurveyRunFolder();
}

void TForm1::SurveyRunFolder() {
    // The run the window shows is the open run for every feature, also the one drive d:
    // stands for at start (SMARTCAR_DRIVE_ROOT or the default) with no folder given.
    if (Marks.Folder() != runFolder_) {
        const QString aside = Marks.Open(runFolder_);
        MarksModel->Reset();
        ShowBookmarks();
        if (!aside.isEmpty())
            statusBar()->showMessage(aside, 20000);
    }
    // The same folder surveyed again keeps the strip's view; another run starts whole.
    const bool reloading = surveyedFolder_ == runFolder_;
    surveyedFolder_ = runFolder_;
    survey_.reset();
    ShowRunStatus(Utf8("概况…"));
    watcher_.reset();
    model_ = std::make_shared<RunModel>();
    // Room for the fields that land while the run is followed; untouched until used.
    model_->ReserveSpare(65536);
    Strip->SetModel(model_, Strip->Model() != nullptr && reloading);
    for (ValuePlot* plot : Plots)
        plot->SetModel(model_);
    Survey->Start(runFolder_, model_);
}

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
    QString text = QStringLiteral("d: = ") + Shown(runFolder_);
    if (!health.isEmpty())
        text += QStringLiteral(" · ") + health;
    RunStatus->setText(text);
    RunStatus->setToolTip(Utf8("单击查看运行概况"));
}

void TForm1::SurveyFinished(const std::shared_ptr<const RunSurvey>& survey) {
    survey_ = survey;
    ShowRunStatus(QString::fromStdString(SurveySummary(*survey)));
    StartWatching();
    if (surveyWindow_ != nullptr)
        ShowSurvey();
}

void TForm1::PlayWholeRun() {
    if (survey_ == nullptr || survey_->records.empty()) {
        statusBar()->showMessage(
            survey_ == nullptr ? Utf8("运行概况还没有完成") : Utf8("这个运行没有记录"), 5000);
        return;
    }
    PlayFields(survey_->records.front(), survey_->records.back(), false);
}

void TForm1::PlayFields(std::int32_t firstField, std::int32_t lastField, bool loop) {
    const std::int64_t first = firstField;
    const std::int64_t count = std::int64_t{lastField} - first + 1;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        statusBar()->showMessage(
            Utf8("这个运行的场数从 %1 到 %2，超过 %3 场，无法一次播放，请分段播放")
                .arg(first)
                .arg(lastField)
                .arg(std::numeric_limits<std::int32_t>::max()),
            10000);
        return;
    }
    // The box holds the field before the first; the step counts on from it in 32 bits, so
    // before -2147483648 it holds 2147483647, and the step goes on to -2147483648.
    const auto before = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) - 1u);
    Edit4->setText(QString::fromStdString(FormatFieldNumber(before)));
    Edit2->setText(QString::number(count));
    // Start once; after that, as the design has it, Restart starts anew.
    Button* start = Button2->isEnabled() ? Button2 : Button9;
    RunHandler(start->objectName().toStdString(), HandlerKind::Click, [start] { start->Click(); });
    if (loop)
        loop_ = std::pair(firstField, lastField);
}

void TForm1::ShowSurvey() {
    if (surveyWindow_ == nullptr) {
        surveyWindow_ = new SurveyWindow(this);
        connect(surveyWindow_, &SurveyWindow::FieldChosen, this,
                [this](std::int32_t field) { GoToField(field); });
        surveyWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    surveyWindow_->Show(survey_, runFolder_);
}

void TForm1::SetPicturesFollowData(bool follow) {
    Follow->Set(follow);
}

void TForm1::ExportRunAsCsv(const QString& path) {
    ExportRunTo(path, ExportFormat::Csv);
}

namespace {

BookmarkNotes BookmarkNotesOf(const BookmarkStore& store) {
    BookmarkNotes notes;
    for (const Bookmark& b : store.Bookmarks())
        notes.emplace(b.field, b.note.toStdString());
    return notes;
}

}  // namespace

void TForm1::ExportRunTo(const QString& path, ExportFormat format) {
    new ExportProgress(Export, path, statusBar(), this);
    Export->Start(runFolder_, format, path, {}, BookmarkNotesOf(Marks));
}

void TForm1::ExportFieldsTo(const QString& path, ExportFormat format, NumberRange range) {
    new ExportProgress(Export, path, statusBar(), this);
    Export->Start(runFolder_, format, path, range, BookmarkNotesOf(Marks));
}

void TForm1::ShowProblems() {
    if (problemsWindow_ == nullptr) {
        auto* window = new ProblemsWindow(Problems, this);
        connect(window, &ProblemsWindow::FieldChosen, this,
                [this](std::int32_t field, bool picture) {
                    if (picture) {
                        GoToPicture(field);
                    } else {
                        GoToField(field);
                    }
                });
        window->setAttribute(Qt::WA_DeleteOnClose);
        problemsWindow_ = window;
    }
    problemsWindow_->show();
    problemsWindow_->raise();
}

void TForm1::ShowAbout() {
    QMessageBox::about(this, Utf8("关于"),
                       Utf8("智能小车数据分析程序 %1\n\n"
                            "运行文件夹（d: 所指）：%2\n\n"
                            "按键：Esc 结束程序；Tab 在控件间移动；空格或回车按下有焦点的按钮；"
                            "Ctrl+O 打开运行。\n"
                            "也可以把运行文件夹，或其 data、image 中的文件，拖到窗口上打开。")
                           .arg(QStringLiteral(SMARTCAR_VERSION), runFolder_));
}

// The run a dropped folder or file stands for: a folder holding data/ or image/ is a run;
// data/ or image/ itself, or a file in one, stands for the folder above; any other folder
// is taken as given (the status bar then says what it lacks). Empty: not a run.

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RunStatus && event->type() == QEvent::MouseButtonRelease) {
        ShowSurvey();
        return true;
    }
    if (watched == statusBar() && event->type() == QEvent::MouseButtonRelease &&
        !statusBar()->currentMessage().isEmpty()) {
        ShowProblems();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace smartcar

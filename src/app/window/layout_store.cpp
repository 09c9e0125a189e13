/*
 * Moves the window's layout between the live panels, the settings and files. Current gathers it
 * from the pages and plots, and Apply hands one back to them; Remember and SaveTo write what
 * Current gives, while Restore and LoadFrom read JSON and pass it to Apply. The picture following
 * and the page shown have settings keys of their own and are not part of a layout file. The store
 * owns its three actions but only points to the window, plots and pages, which must outlive its
 * use of them.
 */
#include "layout_store.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <string_view>

#include "controls/handler_dispatch.h"
#include "controls/utf8.h"
#include "records/output_file.h"
#include "records/shared_file.h"

namespace smartcar {

namespace {

const QString kLayoutKey = QStringLiteral("window/layoutJson");
const QString kFollowKey = QStringLiteral("view/picturesFollowData");
const QString kPageKey = QStringLiteral("window/page");
// What versions before the one JSON encoding kept: the window's state and the plots' names.
const QString kOldStateKey = QStringLiteral("window/layout");
const QString kOldPlotsKey = QStringLiteral("plot/panels");

// A layout file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMostBytes = 1 << 20;

}  // namespace

LayoutStore::LayoutStore(QMainWindow* window, PlotPanels* plots, PanelsBelowForm* below,
                         PictureFollowing* follow, WindowPages* pages)
    : QObject(window),
      window_(window),
      plots_(plots),
      below_(below),
      follow_(follow),
      pages_(pages) {
    SaveAction = new QAction(Utf8("保存布局(&S)…"), this);
    connect(SaveAction, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(window_, Utf8("保存布局"),
                                                          QStringLiteral("smartcar-layout.json"),
                                                          Utf8("布局文件 (*.json)"));
        // A cancelled dialog gives an empty path, and nothing is written. The path is captured by
        // value, so the handler has its own copy.
        if (!path.isEmpty())
            RunHandler("SaveLayout", HandlerKind::Click, [this, path] { SaveTo(path); });
    });
    LoadAction = new QAction(Utf8("载入布局(&O)…"), this);
    connect(LoadAction, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(window_, Utf8("载入布局"), QString(),
                                                          Utf8("布局文件 (*.json)"));
        if (path.isEmpty())
            return;
        RunHandler("LoadLayout", HandlerKind::Click, [this, path] {
            const QStringList problems = LoadFrom(path);
            if (problems.isEmpty()) {
                window_->statusBar()->showMessage(
                    Utf8("已载入布局 %1").arg(QDir::toNativeSeparators(path)), 5000);
                return;
            }
            // open() returns at once, so the box has to live on the heap; it deletes itself when
            // closed.
            auto* box = new QMessageBox(
                QMessageBox::Warning, window_->windowTitle(),
                Utf8("载入布局 %1：\n%2")
                    .arg(QDir::toNativeSeparators(path), problems.join(QLatin1Char('\n'))),
                QMessageBox::Ok, window_);
            box->setObjectName(QStringLiteral("LayoutProblems"));
            // The sentences can quote names out of the file, so they are shown as plain text;
            // otherwise Qt might take them for markup.
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    });
    DefaultAction = new QAction(Utf8("恢复默认布局(&D)"), this);
    connect(DefaultAction, &QAction::triggered, this, [this] { RestoreDefault(); });
}

void LayoutStore::KeepDefault() {
    pages_->KeepReplayDefault();
}

// The values follow the order of WindowLayout's members: 回放's places, the plots, their axes, then
// 分析's places. The two byte arrays have the same type, so swapping them would compile and mix up
// the pages.
WindowLayout LayoutStore::Current() const {
    return {pages_->State(WindowPages::Page::Replay), plots_->ValuesByPlot(),
            plots_->OneAxisByPlot(), pages_->State(WindowPages::Page::Analysis)};
}

// Plots go first so that the panels the saved places refer to are there when the places are put
// back. A false result concerns the places alone; the plots have been set by then.
bool LayoutStore::Apply(const WindowLayout& layout) {
    plots_->SetPlots(layout.plots);
    plots_->SetOneAxis(layout.oneAxis);
    // Each page's places go to that page, whichever is shown.
    return pages_->SetStates(layout.docks, layout.analysisDocks);
}

// Relies on the application's names being set already, since a QSettings made without arguments
// finds its storage by them.
void LayoutStore::Restore() {
    QSettings settings;
    // The JSON key wins whenever it exists. If its content gives no layout, the panels stay as
    // they are, and the old keys are not tried.
    if (settings.contains(kLayoutKey)) {
        // A name this version does not know is passed over.
        if (const LayoutReading reading = ReadLayoutJson(settings.value(kLayoutKey).toByteArray());
            reading.layout)
            Apply(*reading.layout);
    } else if (settings.contains(kOldStateKey) || settings.contains(kOldPlotsKey)) {
        // The old settings knew neither axes nor 分析, so both are left empty: every plot gets
        // lanes, and 分析 its first layout.
        WindowLayout layout{settings.value(kOldStateKey).toByteArray(), {}, {}, {}};
        std::vector<std::vector<std::string>> names;
        for (const QVariant& plot : settings.value(kOldPlotsKey).toList()) {
            names.emplace_back();
            for (const QString& name : plot.toStringList())
                names.back().push_back(name.toStdString());
        }
        layout.plots = ReadPlots(names).plots;
        // Where only the window's state was kept, the present plots are passed back in; the empty
        // list just read would ask Apply for no plots at all.
        if (!settings.contains(kOldPlotsKey))
            layout.plots = plots_->ValuesByPlot();
        Apply(layout);
    }
    // Reached with or without a stored layout, so at a first start following is set to off.
    follow_->Set(settings.value(kFollowKey, false).toBool());
    if (settings.value(kPageKey).toString() == QStringLiteral("analysis"))
        pages_->Show(WindowPages::Page::Analysis);
}

// Stores the layout in the new encoding, then drops the two old keys, whose content Restore has
// already had its chance to take over.
void LayoutStore::Remember() const {
    QSettings settings;
    settings.setValue(kLayoutKey, LayoutJson(Current()));
    settings.remove(kOldStateKey);
    settings.remove(kOldPlotsKey);
    settings.setValue(kFollowKey, follow_->On());
    // Restore compares with this same word, and any other leaves the page as it is, so both places
    // must change together.
    settings.setValue(kPageKey, pages_->Current() == WindowPages::Page::Analysis
                                    ? QStringLiteral("analysis")
                                    : QStringLiteral("replay"));
}

void LayoutStore::RestoreDefault() {
    // 分析's first layout adds the plots it has beyond this one.
    plots_->SetPlots({{RunValue{RunValue::Kind::Speed}}});
    // An empty list gives every plot lanes.
    plots_->SetOneAxis({});
    pages_->RestoreDefault();
    // below_ is left alone when 分析 is shown, because only the page shown goes back to its default.
    if (pages_->Current() == WindowPages::Page::Replay)
        below_->Forget();
    QSettings settings;
    // The page key is not among these, as the page shown does not change. The layout key covers
    // both pages; the next Remember writes it again from the panels as they then are.
    for (const QString& key : {kLayoutKey, kOldStateKey, kOldPlotsKey, kFollowKey})
        settings.remove(key);
    follow_->Set(false);
}

// The string view borrows the bytes of json, which therefore stays a named local until the write
// is done. The message appears only after WriteWholeFile has returned.
void LayoutStore::SaveTo(const QString& path) const {
    const QByteArray json = LayoutJson(Current());
    WriteWholeFile(path.toStdString(), std::string_view(json.constData(), json.size()));
    window_->statusBar()->showMessage(Utf8("已保存布局 %1").arg(QDir::toNativeSeparators(path)),
                                      5000);
}

QStringList LayoutStore::LoadFrom(const QString& path) {
    // Read only as a regular file, without blocking and within the bound: a FIFO chosen
    // would hold the window, a device would be read until memory runs out.
    std::string bytes;
    // The result is 0 on success, one of two special codes, or a system error number. The special
    // codes are tested first, since qt_error_string below is meant for system numbers. The bound
    // is 1 << 20, or 1048576 bytes.
    const int error = ReadRegularFile(path.toStdString(), kMostBytes, bytes);
    if (error == kNotARegularFile)
        return {Utf8("无法读取布局文件：不是普通文件")};
    if (error == kTooLarge)
        return {Utf8("这不是 smartcar-replay 的布局文件（太大）")};
    if (error != 0)
        return {Utf8("无法读取布局文件：%1").arg(qt_error_string(error))};
    const LayoutReading reading =
        ReadLayoutJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QStringList problems = reading.problems;
    // Apply runs only if there is a layout, and its failure adds one sentence to those from the
    // reading instead of replacing them.
    if (reading.layout && !Apply(*reading.layout))
        problems << Utf8("布局文件里面板的位置无法使用，面板保持原处");
    // The plots a file names, loaded on a page it holds no places for (a file with the other
    // page's alone), are shown beside the first there: an added plot hidden could be reached
    // from no menu.
    if (!reading.layout)
        return problems;
    const bool replay = pages_->Current() == WindowPages::Page::Replay;
    // Looks only at the places for the page now shown. When the file has some, they decide which
    // panels are visible, and nothing is forced open.
    if (!(replay ? reading.layout->docks : reading.layout->analysisDocks).isEmpty())
        return problems;
    const auto& docks = plots_->Docks();
    // The first plot's area is the model for the others, so the loop starts at 1. Where that plot
    // has no area in the window, the bottom is used.
    const Qt::DockWidgetArea area = window_->dockWidgetArea(docks.front());
    for (std::size_t k = 1; k < docks.size(); ++k) {
        // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
        // merely because the window is not on screen.
        if (docks[k]->isHidden()) {
            // A floating panel is docked first, so that it appears in the chosen area and not as a
            // window of its own.
            docks[k]->setFloating(false);
            window_->addDockWidget(area == Qt::NoDockWidgetArea ? Qt::BottomDockWidgetArea : area,
                                   docks[k]);
            docks[k]->show();
        }
    }
    return problems;
}

}  // namespace smartcar

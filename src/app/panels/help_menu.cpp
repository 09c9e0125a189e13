/*
 * Gathers the keys and gestures for the shortcut window, and finds and opens the installed user
 * guide. ShortcutLines walks the menu bar at the moment of the call and then appends the fixed
 * panel table, so menu shortcuts follow the actions while panel lines must be kept in step with
 * the widgets by hand. ShortcutsDialog copies those lines into a table and keeps no link to the
 * menus. The guide's path is worked out separately from opening it, and the file is checked only
 * on opening.
 */
#include "help_menu.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/utf8.h"

namespace smartcar {

namespace {

// The panels' own keys and gestures, as their widgets take them.
constexpr const char* kPanelLines[][3] = {
    {"主窗口", "Esc", "按下“结束”，结束程序（在多行文本框或展开的列表里除外）"},
    {"主窗口", "Tab / Shift+Tab", "按设计的次序在控件间移动"},
    {"主窗口", "空格、回车", "按下有焦点的按钮"},
    {"主窗口", "拖放文件夹或文件", "打开运行"},
    {"速度、图像图表", "向右下拖动", "放大所框的范围"},
    {"速度、图像图表", "向左拖动、双击", "回到程序设定的范围"},
    {"速度、图像图表", "右键拖动", "滚动；右键单击：保存或复制图表"},
    {"运行全程", "单击", "跳到该场（图像行上单击：移动图像播放）"},
    {"运行全程", "← / →", "前一场 / 后一场（加 Shift：十场）"},
    {"运行全程", "Home / End", "第一场 / 最后一场"},
    {"运行全程", "F8 / Shift+F8", "下一个 / 上一个问题；没有时在状态栏说明"},
    {"运行全程", "Shift+拖动", "选择范围，松开后选择如何处理"},
    {"运行全程", "Esc",
     "取消所选范围；没有所选范围时同主窗口的 Esc（结束程序），面板浮动成单独窗口时无作用"},
    {"运行全程", "滚轮", "以指针处为中心缩放场的范围"},
    {"运行全程", "右键或中键拖动", "平移"},
    {"运行全程", "双击", "显示整个运行"},
    {"曲线", "单击", "跳到该场"},
    {"曲线", "Ctrl+单击 / Shift+单击", "放置游标 A / 游标 B"},
    {"曲线", "Alt+拖动", "移动对比运行的偏移"},
    {"曲线", "滚轮", "以指针处为中心缩放场的范围"},
    {"曲线", "Ctrl+滚轮", "只缩放指针所在曲线的数值范围"},
    {"曲线", "中键拖动", "平移"},
    {"曲线", "双击", "数值范围适合所显示的值"},
    {"曲线、图像、书签、统计", "Esc",
     "停靠在主窗口时同主窗口的 Esc（结束程序）；浮动成单独窗口时无作用"},
    {"图像", "R", "显示或隐藏记录的行"},
    {"图像", "滚轮", "缩放图片"},
    {"图像", "拖动", "平移图片"},
    {"图像", "Shift+拖动", "框选区域，看其灰度"},
    {"图像", "双击", "图片适合面板"},
    {"书签", "Delete", "删除所选书签"},
    {"运行概况", "Ctrl+C", "复制所选的行"},
};

// A menu's words without their access keys: "跳到场(&G)…" is "跳到场…".
QString Words(QString text) {
    // The bracketed key goes first: were the single & removed before it, "(&G)" would become "(G)"
    // and no longer match. The second step handles keys inside a word, so "&File" becomes "File".
    return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
}

// Goes depth first, so lines keep the menus' order. A submenu's lines are placed under its own
// title, without the titles of the menus above it.
void AddMenuLines(const QMenu* menu, std::vector<ShortcutLine>& lines) {
    const QString where = Words(menu->title());
    for (const QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            AddMenuLines(action->menu(), lines);
            continue;
        }
        // Separators drop out here too, as they have no shortcut. An action with several shortcuts
        // is listed with its primary one.
        if (action->shortcut().isEmpty())
            continue;
        lines.push_back(
            {where, action->shortcut().toString(QKeySequence::NativeText), Words(action->text())});
    }
}

}  // namespace

// With no menu bar the result is the panel lines alone. Menu lines come first, and nothing is
// sorted or merged, so a key that works in two places keeps two lines.
std::vector<ShortcutLine> ShortcutLines(const QMenuBar* menus) {
    std::vector<ShortcutLine> lines;
    if (menus != nullptr) {
        for (const QAction* top : menus->actions()) {
            if (top->menu() != nullptr)
                AddMenuLines(top->menu(), lines);
        }
    }
    for (const auto& [where, keys, what] : kPanelLines)
        lines.push_back({Utf8(where), Utf8(keys), Utf8(what)});
    return lines;
}

// The row count is fixed here from the lines given, so the loop below can set items without
// inserting rows.
ShortcutsDialog::ShortcutsDialog(const std::vector<ShortcutLine>& lines, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(static_cast<int>(lines.size()), 3, this)) {
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(Utf8("快捷键"));
    setAccessibleName(Utf8("快捷键"));
    table_->setObjectName(QStringLiteral("ShortcutsTable"));
    table_->setAccessibleName(Utf8("快捷键和鼠标操作"));
    table_->setHorizontalHeaderLabels({Utf8("位置"), Utf8("按键或鼠标"), Utf8("作用")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const ShortcutLine& line = lines[row];
        const int r = static_cast<int>(row);
        // The table takes ownership of each item.
        table_->setItem(r, 0, new QTableWidgetItem(line.where));
        table_->setItem(r, 1, new QTableWidgetItem(line.keys));
        table_->setItem(r, 2, new QTableWidgetItem(line.what));
    }
    // Must come after the rows are filled, because the widths are measured from their contents.
    // The last column still stretches over whatever width is left.
    table_->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Set by hand, since the standard button's own text depends on the Qt translation loaded.
    buttons->button(QDialogButtonBox::Close)->setText(Utf8("关闭"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(Utf8("关闭"));
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(720, 560);
}

// SMARTCAR_DOCS_FROM_BIN has to be a string literal, as it is joined to the file name at compile
// time. The path starts at the program's folder, not the working directory, and cleanPath folds
// any "..": "/opt/x/bin/../share/README.md" becomes "/opt/x/share/README.md". This is text work
// only and does not show that the file exists.
QString UserGuidePath() {
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(SMARTCAR_DOCS_FROM_BIN "/README.md")));
}

void OpenUserGuide(const QString& path, QStatusBar* statusLine) {
    // A folder of that name counts as not found too. Checking first keeps a missing file apart
    // from a missing viewer, which have different messages.
    if (!QFileInfo(path).isFile()) {
        statusLine->showMessage(Utf8("找不到使用说明：%1").arg(QDir::toNativeSeparators(path)),
                                10000);
        return;
    }
    // fromLocalFile escapes characters such as # that would otherwise be read as parts of a URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        statusLine->showMessage(
            Utf8("没有能打开使用说明的程序：%1").arg(QDir::toNativeSeparators(path)), 10000);
}

}  // namespace smartcar

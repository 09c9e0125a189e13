// 帮助's entries, and the replay dialog's buttons, which stay where a click aims.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "app/panels/help_menu.h"
#include "app/panels/replay_dialog.h"
#include "app/window/main_window.h"
#include "records/drive_path.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Looks the menu up by its exact title, the "(&H)" mnemonic included, and gives null when no top
// entry has it, so callers must check before using the result.
QMenu* HelpMenu(TForm1& form) {
    for (QAction* top : form.menuBar()->actions()) {
        if (top->text() == QString::fromUtf8("帮助(&H)"))
            return top->menu();
    }
    return nullptr;
}

// 帮助 → 快捷键 lists every shortcut the menus hold and the keys and gestures of the
// window and its panels.
TEST(HelpMenu, ShortcutsListsEveryKeyAndGesture) {
    TForm1 form(QStringLiteral("smartcar-replay"));
    QMenu* help = HelpMenu(form);
    ASSERT_NE(help, nullptr);
    QStringList entries;
    // Separators are dropped, so the comparison below fixes the number, order and mnemonics of the
    // real entries but not how they are grouped.
    for (QAction* a : help->actions()) {
        if (!a->isSeparator())
            entries << a->text();
    }
    EXPECT_EQ(entries,
              QStringList({QString::fromUtf8("快捷键(&K)"), QString::fromUtf8("使用说明(&U)"),
                           QString::fromUtf8("关于(&A)")}));

    form.ShortcutsAction->trigger();
    // The lookup searches the form's children, so it finds the dialog only after the trigger above
    // has created it with the form as an ancestor.
    auto* dialog = form.findChild<ShortcutsDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->accessibleName().isEmpty());
    EXPECT_FALSE(dialog->Table()->accessibleName().isEmpty());
    const QTableWidget* table = dialog->Table();
    // One row must match on both counts: the keys exactly, the description by containing the text.
    // That is how a key with two meanings, such as Esc, can be checked once for each.
    const auto listed = [table](const QString& keys, const QString& what) {
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 1)->text() == keys && table->item(r, 2)->text().contains(what))
                return true;
        }
        return false;
    };
    std::vector<QMenu*> menus;
    for (QAction* top : form.menuBar()->actions())
        menus.push_back(top->menu());
    // Submenus are appended to the list while it is walked, so nested ones are reached too. The
    // index matters: push_back may reallocate the vector, which would invalidate the iterators of
    // a range-based loop.
    for (std::size_t m = 0; m < menus.size(); ++m) {
        for (QAction* action : menus[m]->actions()) {
            if (action->menu() != nullptr)
                menus.push_back(action->menu());
            if (action->shortcut().isEmpty() || action->menu() != nullptr)
                continue;
            const QString keys = action->shortcut().toString(QKeySequence::NativeText);
            // "快捷键(&K)" becomes "快捷键". The bracketed mnemonic has to go first: with the ampersand
            // removed before it, "(K)" would stay and no longer match the pattern. The second
            // removal handles a mnemonic inside the word.
            const QString text = QString(action->text())
                                     .remove(QRegularExpression(QStringLiteral("\\(&.\\)")))
                                     .remove(QLatin1Char('&'));
            EXPECT_TRUE(listed(keys, text)) << keys.toStdString() << " " << text.toStdString();
        }
    }
    struct Line {
        const char* keys;
        const char* what;
    };
    // Wheel and drag gestures are not menu shortcuts, so the walk above cannot find them and they
    // are named here.
    for (const Line& line :
         {Line{"F8 / Shift+F8", "问题"}, Line{"M", "书签"}, Line{"Ctrl+G", "跳到场"},
          Line{"滚轮", "缩放"}, Line{"Shift+拖动", "选择范围"}, Line{"Alt+拖动", "对比运行"},
          Line{"Ctrl+滚轮", "数值范围"}, Line{"Esc", "结束程序"}, Line{"Esc", "取消所选范围"},
          Line{"R", "行"}, Line{"Delete", "书签"}}) {
        EXPECT_TRUE(listed(QString::fromUtf8(line.keys), QString::fromUtf8(line.what)))
            << line.keys << " " << line.what;
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(table->item(r, c)->text().isEmpty()) << r << " " << c;
    }
}

// 帮助 → 使用说明 opens the README installed beside the program; one that is missing is
// said in the status line.
TEST(HelpMenu, TheGuideIsTheInstalledReadmeAndAMissingOneIsSaid) {
    const QString path = UserGuidePath();
    // cleanPath folds the "..", so a program in /x/bin expects
    // /x/share/doc/smartcar-replay/README.md. The comparison is of text and needs no such file.
    EXPECT_EQ(path, QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/../share/doc/smartcar-replay/README.md")));
    TForm1 form(QStringLiteral("smartcar-replay"));
    // Must hold before the trigger, since the message expected below appears only when the guide
    // is missing.
    ASSERT_FALSE(QFileInfo::exists(path)) << "the tests run uninstalled";
    form.GuideAction->trigger();
    EXPECT_TRUE(
        form.statusBar()->currentMessage().startsWith(QString::fromUtf8("找不到使用说明：")))
        << form.statusBar()->currentMessage().toStdString();
}

// The hint line above the buttons keeps its room when it says nothing: 重放 stays under a
// click aimed at it as the hint comes and goes.
TEST(ReplayDialogLayout, TheButtonsStayPutAsTheHintComesAndGoes) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "run/data");
    ReplaySetup setup;
    setup.options.source = (dir.Path() / "run").string();
    setup.options.jobs = 1;
    ReplayDialog dialog(setup);
    dialog.show();
    QApplication::processEvents();
    auto* replay = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_EQ(replay->text(), QString::fromUtf8("重放"));
    // Pending events run first so that a layout change caused by new text has taken effect. The
    // position is relative to the dialog, so moving the window does not alter it.
    const auto place = [&] {
        QApplication::processEvents();
        return replay->mapTo(&dialog, QPoint(0, 0));
    };
    const QPoint withHint = place();
    // With both the program and the output filled in, the hint has nothing left to say, which the
    // label check below confirms.
    dialog.Program()->setText(QStringLiteral("/bin/true"));
    dialog.Output()->setText(QString::fromStdString((dir.Path() / "out").string()));
    const QPoint without = place();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->accessibleName() == QString::fromUtf8("问题")) {
            EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
        }
    }
    EXPECT_EQ(without, withHint);
    // Emptying the output again covers the opposite change, from no hint back to one.
    dialog.Output()->clear();
    EXPECT_EQ(place(), withHint);
}

}  // namespace
}  // namespace smartcar

/*
 * Puts a whole main window through two storms of ten thousand failing timer ticks each, over
 * folders that hold no files. The first storm has to leave one open box that counts the rest; once
 * that is closed, the second may only show in the status line and must not add widgets. Afterwards
 * a click on pause and the Esc key show that the window still answers.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include "app/window/main_window.h"
#include "controls/handler_dispatch.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Counts only visible boxes: a box that was closed but still waits for its deletion is a top-level
// widget too.
int OpenBoxes() {
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible())
            ++boxes;
    }
    return boxes;
}

// Ticks as the timers deliver them: through the dispatch point, with the event loop in
// between so that the report can open.
void Storm(TForm1& form, int ticks) {
    // Each pass makes two failures, so 5000 ticks are 10000. Events run on every hundredth pass
    // beginning with pass 0, so the box opens after the first pair and the others arrive while it
    // is up.
    for (int i = 0; i < ticks; ++i) {
        RunHandler("Maintimer", HandlerKind::Timer, [&] { form.Playback->MaintimerTimer(); });
        RunHandler("ImageTimer", HandlerKind::Timer, [&] { form.Pictures->ImageTimerTimer(); });
        if (i % 100 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
}

TEST(ErrorStorm, TenThousandMissingFilesLeaveOneBoxThenACountAndAUsableWindow) {
    test::TempDir empty;  // the folders exist, but no record and no picture
    std::filesystem::create_directories(empty.Path() / "d/data");
    std::filesystem::create_directories(empty.Path() / "d/image");
    // Set before the window is built and, being declared first, taken back only after the window
    // is gone, so drive d: means the empty folders for its whole life.
    test::DriveRootOverride root(empty.Path());
    TForm1 form(QStringLiteral("smartcar-replay"));
    form.show();
    QApplication::setActiveWindow(&form);
    form.ComboBox1->setCurrentText(QStringLiteral("25"));
    form.ComboBox3->setCurrentText(QStringLiteral("5"));
    form.Edit2->setText(QStringLiteral("100000"));
    form.Edit6->setText(QStringLiteral("100000"));
    form.CheckBox1->setChecked(true);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    ASSERT_TRUE(form.Maintimer->Enabled());
    ASSERT_TRUE(form.ImageTimer->Enabled()) << "the link started the pictures";

    Storm(form, 5000);
    EXPECT_EQ(OpenBoxes(), 1);
    ASSERT_NE(form.Report->Box(), nullptr);
    EXPECT_EQ(form.Report->Box()->text(), QStringLiteral("File not found."));
    // Of 10000 failures one opened the box and 9999 are left. It is a lower bound because the real
    // timers may add ticks while events run.
    EXPECT_GE(form.Report->FailuresSinceBox(), 9999);

    form.Report->Box()->done(QMessageBox::Ok);
    QApplication::processEvents();
    // processEvents leaves deferred deletions waiting, so they are sent by hand. The closed box
    // would otherwise be part of the number taken next, and its later removal could hide a widget
    // that was added.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto widgets = QApplication::allWidgets().size();
    Storm(form, 5000);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenBoxes(), 0) << "no new box while the same timers keep failing";
    const QString status = form.statusBar()->currentMessage();
    // Either player may have failed last, so both names fit. The count is the one timer's own,
    // hence at least 5000 and not 10000.
    const auto count =
        QRegularExpression(
            QString::fromUtf8("^(数据播放|图像播放) · 第 \\d+ 场 .*\\((\\d+) 次\\)$"))
            .match(status);
    ASSERT_TRUE(count.hasMatch()) << status.toStdString();
    EXPECT_GE(count.captured(2).toInt(), 5000) << status.toStdString();
    EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "nothing piles up";
    EXPECT_GE(form.Playback->FieldNumber, 10000) << "the real timers tick in between too";
    EXPECT_GE(form.Pictures->ImageNumber, 10000);

    // The window takes input: pause the data, then end the program with Esc.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    EXPECT_FALSE(form.Maintimer->Enabled());
    EXPECT_TRUE(form.ImageTimer->Enabled()) << "pausing the data leaves the pictures alone";
    // The key goes to an edit box, not to the window, so Esc has to work while a control has the
    // focus.
    form.Edit5->setFocus();
    QTest::keyClick(form.Edit5, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Maintimer->Enabled());
}

}  // namespace
}  // namespace smartcar

/*
 * Pins down when a failing handler opens a message box, when it is only counted, and when it is
 * heard again. The tests call HandlerFailed, HandlerSucceeded and TimerStopped on one ErrorReport
 * and read back its box and the window's status line. Since the box opens from the event loop,
 * most go through Fail, which runs the loop after each report. A timer falls quiet for a message
 * once the box is closed, and speaks up again after a success, a stop or a different message.
 */
#include "app/panels/error_report.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace smartcar {
namespace {

class ErrorReportPolicy : public ::testing::Test {
  protected:
    ErrorReportPolicy() : report(QStringLiteral("smartcar-replay"), window.statusBar(), &window) {
        // The callback reads field when it is called, so a test can change field between failures.
        // A single arg() fills both places of %1: with 1098 it gives "第 1098 场 d:\data\1098.txt".
        report.Describe("Maintimer", QString::fromUtf8("数据播放"), [this] {
            return QString::fromUtf8("第 %1 场 d:\\data\\%1.txt").arg(field);
        });
        // Without a callback the description is the bare name, which is why ImageTimer's lines
        // below carry no field or file.
        report.Describe("ImageTimer", QString::fromUtf8("图像播放"));
    }

    void Fail(const char* source, HandlerKind kind, const char* message) {
        report.HandlerFailed(source, kind, message);
        QApplication::processEvents();  // the box opens from the event loop
    }
    void CloseBox() {
        // A failed ASSERT_NE returns from this helper only; the calling test goes on.
        ASSERT_NE(report.Box(), nullptr);
        report.Box()->done(QMessageBox::Ok);
        QApplication::processEvents();
    }
    QString Status() { return window.statusBar()->currentMessage(); }

    // Declared before report, which is built with this window's status bar. Members are destroyed
    // in reverse order, so the window outlives the report that points to it.
    QMainWindow window;
    ErrorReport report;
    int field = 1098;
};

TEST_F(ErrorReportPolicy, OneBoxWithTheMessageTheFullStopAndTheTitle) {
    // Called directly, as Fail would run the event loop and the box would already be open at the
    // next check.
    report.HandlerFailed("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_EQ(report.Box(), nullptr) << "not opened inside the failing handler's delivery";
    QApplication::processEvents();
    ASSERT_NE(report.Box(), nullptr);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("File not found."));
    EXPECT_EQ(report.Box()->windowTitle(), QStringLiteral("smartcar-replay"));
    EXPECT_EQ(report.Box()->icon(), QMessageBox::Critical);
    EXPECT_EQ(report.Box()->standardButtons(), QMessageBox::Ok);
    EXPECT_TRUE(report.Box()->isModal());
}

TEST_F(ErrorReportPolicy, FailuresWhileTheBoxIsOpenCountInIt) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    QMessageBox* first = report.Box();
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    Fail("Timer4", HandlerKind::Timer, "'' is not a valid integer value");
    EXPECT_EQ(report.Box(), first) << "no second box";
    // The failure that opened the box is not counted, the two after it are. They count together
    // although one comes from another timer with another message.
    EXPECT_EQ(report.FailuresSinceBox(), 2);
    EXPECT_TRUE(report.Box()->informativeText().contains(
        QStringLiteral("'' is not a valid integer value.")));
}

// The box names what failed, as it was when it failed: which player, the field, the file;
// a later failure elsewhere adds its own line.
TEST_F(ErrorReportPolicy, TheBoxSaysWhichPlayerFieldAndFileFailed) {
    field = 800;
    Fail("Maintimer", HandlerKind::Timer, "' ' is not a valid integer value");
    ASSERT_NE(report.Box(), nullptr);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("' ' is not a valid integer value."));
    EXPECT_EQ(report.Box()->informativeText(),
              QString::fromUtf8("数据播放 · 第 800 场 d:\\data\\800.txt"));
    field = 1400;  // the playback went on meanwhile
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_EQ(report.Box()->informativeText(),
              QString::fromUtf8("数据播放 · 第 800 场 d:\\data\\800.txt\n"
                                "此后又失败 1 次，最近一次：File not found.\n"
                                "数据播放 · 第 1400 场 d:\\data\\1400.txt"));
    // The text before this has a running count of later failures, so only its end is compared: the
    // latest message, then the line for the player it came from.
    Fail("ImageTimer", HandlerKind::Timer, "Bitmap image is not valid");
    EXPECT_TRUE(report.Box()->informativeText().endsWith(
        QString::fromUtf8("Bitmap image is not valid.\n图像播放")));
}

TEST_F(ErrorReportPolicy, ATimerThatKeepsFailingCountsInTheStatusLineUntilItSucceeds) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    CloseBox();
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_EQ(report.Box(), nullptr) << "no new box before a success";
    // Three failures were reported, but the first went into the box; the line counts the 2 that
    // came after it was closed.
    EXPECT_EQ(Status(), QString::fromUtf8(
                            "数据播放 · 第 1098 场 d:\\data\\1098.txt: File not found. (2 次)"));

    report.HandlerSucceeded("Maintimer", HandlerKind::Timer);
    EXPECT_TRUE(Status().isEmpty());
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_NE(report.Box(), nullptr) << "after a success a failure is reported again";
}

TEST_F(ErrorReportPolicy, TwoTimersFailingInTurnKeepTheirOwnCounts) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    CloseBox();
    // The first Maintimer failure opened the box and ImageTimer's joined it, so closing it
    // quietened both. Each then fails three times in turn, ImageTimer last: the line shows its
    // count of 3, neither a shared 6 nor a 4 that would include the failure from the time of the
    // box.
    for (int i = 0; i < 3; ++i) {
        Fail("Maintimer", HandlerKind::Timer, "File not found");
        Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    }
    EXPECT_EQ(Status(), QString::fromUtf8("图像播放: Stream read error. (3 次)"));
    report.HandlerSucceeded("Maintimer", HandlerKind::Timer);
    EXPECT_FALSE(Status().isEmpty()) << "the line shows ImageTimer, which still fails";
}

TEST_F(ErrorReportPolicy, AFailedClickAlwaysReachesABox) {
    Fail("Timer1", HandlerKind::Timer, "'abc' is not a valid integer value");
    CloseBox();
    // This repeat stays quiet, so the box found below has to come from the click, as its text
    // confirms.
    Fail("Timer1", HandlerKind::Timer, "'abc' is not a valid integer value");
    Fail("Button2", HandlerKind::Click, "'' is not a valid integer value");
    ASSERT_NE(report.Box(), nullptr);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("'' is not a valid integer value."));
}

TEST_F(ErrorReportPolicy, ATimerThatSucceedsWhileTheBoxIsOpenIsNotSilencedByIt) {
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    // The success falls between the failure and the closing of its box. Closing must not quieten
    // the timer afterwards, or the next failure, which follows a success, would go without a box.
    report.HandlerSucceeded("ImageTimer", HandlerKind::Timer);
    CloseBox();
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    EXPECT_NE(report.Box(), nullptr);
}

TEST_F(ErrorReportPolicy, AQuietTimerWithANewMessageOpensABoxAgain) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    CloseBox();
    // First shows that the old message is quiet; otherwise the box opened by the new message would
    // prove nothing about the change of message.
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_EQ(report.Box(), nullptr);
    Fail("Maintimer", HandlerKind::Timer, "I/O error 32");
    ASSERT_NE(report.Box(), nullptr) << "silenced per message, not per timer";
    EXPECT_EQ(report.Box()->text(), QStringLiteral("I/O error 32."));
}

TEST_F(ErrorReportPolicy, TheStatusLineClearsWhenTheFailingTimerIsSwitchedOff) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    CloseBox();
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    ASSERT_FALSE(Status().isEmpty());
    report.TimerStopped("ImageTimer");
    EXPECT_FALSE(Status().isEmpty()) << "another timer's stop leaves it";
    report.TimerStopped("Maintimer");
    EXPECT_TRUE(Status().isEmpty());
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_NE(report.Box(), nullptr) << "a new run's failure is reported in a box again";
}

TEST_F(ErrorReportPolicy, AFailureWhileTheBoxIsClosingOpensTheNextBox) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    QMessageBox* first = report.Box();
    ASSERT_NE(first, nullptr);
    first->done(QMessageBox::Ok);  // closed, not yet deleted: no event loop has run
    // The old box object may still exist here, though it is already closed. A failure added to it
    // would never be seen, so it has to lead to a box of its own.
    report.HandlerFailed("Button2", HandlerKind::Click, "'x' is not a valid integer value");
    QApplication::processEvents();
    ASSERT_NE(report.Box(), nullptr);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("'x' is not a valid integer value."));
    // Zero shows that the click opened this box, and was not counted as a later failure of the one
    // being closed.
    EXPECT_EQ(report.FailuresSinceBox(), 0);
}

TEST_F(ErrorReportPolicy, MessagesShowAsPlainText) {
    Fail("Button2", HandlerKind::Click, "'<b>5' is not a valid integer value");
    Fail("Timer4", HandlerKind::Timer, "'<i>6</i>' is not a valid integer value");
    ASSERT_NE(report.Box(), nullptr);
    // Both the message and the count of later failures: a label in rich text would show
    // "5" in bold and hide the angle brackets.
    int plainLabels = 0;
    // The labels belong to the message box itself, so they are found by their text. The click's
    // message stands in the main text and the timer's in the informative text.
    for (QLabel* label : report.Box()->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("<b>5")) ||
            label->text().contains(QStringLiteral("<i>6</i>"))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            ++plainLabels;
        }
    }
    // Without this count the loop would also pass if it found neither label.
    EXPECT_EQ(plainLabels, 2);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("'<b>5' is not a valid integer value."));
}

}  // namespace
}  // namespace smartcar

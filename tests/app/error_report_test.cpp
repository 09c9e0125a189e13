#include "app/error_report.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>

namespace smartcar {
namespace {

class ErrorReportPolicy : public ::testing::Test {
  protected:
    ErrorReportPolicy() : report(QStringLiteral("smartcar-replay"), window.statusBar(), &window) {}

    void Fail(const char* source, HandlerKind kind, const char* message) {
        report.HandlerFailed(source, kind, message);
        QApplication::processEvents();  // the box opens from the event loop
    }
    void CloseBox() {
        ASSERT_NE(report.Box(), nullptr);
        report.Box()->done(QMessageBox::Ok);
        QApplication::processEvents();
    }
    QString Status() { return window.statusBar()->currentMessage(); }

    QMainWindow window;
    ErrorReport report;
};

TEST_F(ErrorReportPolicy, OneBoxWithTheMessageTheFullStopAndTheTitle) {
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
    EXPECT_EQ(report.FailuresSinceBox(), 2);
    EXPECT_TRUE(report.Box()->informativeText().contains(
        QStringLiteral("'' is not a valid integer value.")));
}

TEST_F(ErrorReportPolicy, ATimerThatKeepsFailingCountsInTheStatusLineUntilItSucceeds) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    CloseBox();
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_EQ(report.Box(), nullptr) << "no new box before a success";
    EXPECT_TRUE(Status().contains(QStringLiteral("File not found.")));
    EXPECT_TRUE(Status().contains(QStringLiteral("Maintimer")));
    EXPECT_TRUE(Status().contains(QStringLiteral("2 times")));

    report.HandlerSucceeded("Maintimer", HandlerKind::Timer);
    EXPECT_TRUE(Status().isEmpty());
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    EXPECT_NE(report.Box(), nullptr) << "after a success a failure is reported again";
}

TEST_F(ErrorReportPolicy, TwoTimersFailingInTurnKeepTheirOwnCounts) {
    Fail("Maintimer", HandlerKind::Timer, "File not found");
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    CloseBox();
    for (int i = 0; i < 3; ++i) {
        Fail("Maintimer", HandlerKind::Timer, "File not found");
        Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    }
    EXPECT_TRUE(Status().contains(QStringLiteral("ImageTimer, 3 times"))) << Status().toStdString();
    report.HandlerSucceeded("Maintimer", HandlerKind::Timer);
    EXPECT_FALSE(Status().isEmpty()) << "the line shows ImageTimer, which still fails";
}

TEST_F(ErrorReportPolicy, AFailedClickAlwaysReachesABox) {
    Fail("Timer1", HandlerKind::Timer, "'abc' is not a valid integer value");
    CloseBox();
    Fail("Timer1", HandlerKind::Timer, "'abc' is not a valid integer value");
    Fail("Button2", HandlerKind::Click, "'' is not a valid integer value");
    ASSERT_NE(report.Box(), nullptr);
    EXPECT_EQ(report.Box()->text(), QStringLiteral("'' is not a valid integer value."));
}

TEST_F(ErrorReportPolicy, ATimerThatSucceedsWhileTheBoxIsOpenIsNotSilencedByIt) {
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    report.HandlerSucceeded("ImageTimer", HandlerKind::Timer);
    CloseBox();
    Fail("ImageTimer", HandlerKind::Timer, "Stream read error");
    EXPECT_NE(report.Box(), nullptr);
}

}  // namespace
}  // namespace smartcar

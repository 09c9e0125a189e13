#include <QStatusBar>

#include "open_run_fixture.h"

namespace smartcar {
namespace {

// Drive d: standing for a run at start, no folder given: that run is the open run for
// every feature, bookmarks included.
TEST_F(OpenRun, TheRunDriveDStandsForAtStartIsTheOpenRun) {
    SetDriveFolder('d', first.toStdString());
    TForm1 started(QStringLiteral("smartcar-replay"));
    started.SurveyRunFolder();
    started.Marks->Add(3, QStringLiteral("here"));
    EXPECT_TRUE(started.Marks->Store().Beside());
    EXPECT_TRUE(QFile::exists(first + QStringLiteral("/smartcar-bookmarks.json")));
    EXPECT_EQ(started.Marks->List()->model()->rowCount(), 1);
    // A note with a right-to-left override turns only itself around.
    const QString note = QChar(0x202E) + QStringLiteral("kcart");
    started.Marks->Add(4, note);
    EXPECT_EQ(started.Marks->List()->model()->index(1, 0).data().toString(),
              QString::fromUtf8("第 4 场 — ") + QChar(0x2068) + note + QChar(0x2069));
}

// M before any step stands on field 0, which the run does not have: no bookmark is asked
// for there, and the status line says why.
TEST_F(OpenRun, ABookmarkIsOnlyAskedForOnAFieldOfTheRun) {
    form.OpenRun(first);
    WaitForSurvey();
    form.AddMarkAction->trigger();
    EXPECT_EQ(form.Marks->List()->model()->rowCount(), 0);
    EXPECT_TRUE(
        form.statusBar()->currentMessage().contains(QString::fromUtf8("第 0 场不在这个运行里")))
        << form.statusBar()->currentMessage().toStdString();
}

TEST_F(OpenRun, BookmarksShowOnTheStripAndInTheirListAndGoToTheirField) {
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);  // the count box's guard has given the empty box its 1
    form.Marks->Add(21, QStringLiteral("wide turn"));
    form.Marks->Add(4, QString());
    ASSERT_EQ(form.Marks->List()->model()->rowCount(), 2);
    EXPECT_EQ(form.Marks->List()->model()->index(0, 0).data().toString(),
              QString::fromUtf8("第 4 场"));
    EXPECT_EQ(form.Marks->List()->model()->index(1, 0).data().toString(),
              QString::fromUtf8("第 21 场 — \u2068wide turn\u2069"));
    EXPECT_TRUE(form.Marks->Where()->text().contains(QStringLiteral("smartcar-bookmarks.json")));
    emit form.Marks->List()->clicked(form.Marks->List()->model()->index(1, 0));
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("21"));

    // The window's export carries them.
    const QString path = QString::fromStdString((dir.Path() / "marked.csv").string());
    QSignalSpy finished(form.Export, &ExportJob::Finished);
    form.ExportRunAsCsv(path);
    ASSERT_TRUE(finished.wait(10000));
    std::ifstream written(path.toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(text.find(",status,bookmark\r\n"), std::string::npos);
    EXPECT_NE(text.find(",ok,wide turn\r\n"), std::string::npos);

    // Kept beside the run: a window opened on it again has them.
    TForm1 again(QStringLiteral("smartcar-replay"));
    again.OpenRun(first);
    EXPECT_EQ(again.Marks->List()->model()->rowCount(), 2);
}

}  // namespace
}  // namespace smartcar

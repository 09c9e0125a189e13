/*
 * Drives the problem list first through the main window and then as a bare ProblemLog. In the
 * first test, timer ticks run through RunHandler over a run folder with no records, and the
 * resulting failures are read back from the log, the table, the clipboard and a saved file. The
 * other two feed the log directly, with chosen times or numbered messages, to pin how repeats
 * merge and which entries go when it is full. Order matters in the first test: the report box must
 * be closed before the fourth tick, whose failure is then expected in the status line.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTest>

#include "app/panels/problems_panel.h"
#include "app/window/main_window.h"
#include "controls/handler_dispatch.h"
#include "records/drive_path.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

// Every failure reaches the list, the ones counted in a box or in the status line as well
// as the one the box shows, with the field and the file in the user's words.
TEST(ProblemsList, HoldsEveryFailureWithItsFieldAndAMarkForEachRun) {
    test::TempDir dir;
    // The data folder exists but stays empty, so each tick fails with "File not found." for its
    // own field.
    std::filesystem::create_directories(dir.Path() / "run/data");
    TForm1 form(QStringLiteral("smartcar-replay"));
    const QString run = QString::fromStdString((dir.Path() / "run").string());
    form.OpenRun(run);
    form.Edit2->setText(QStringLiteral("100"));
    form.Button2->Click();
    for (int i = 0; i < 3; ++i)
        RunHandler("Maintimer", HandlerKind::Timer, [&] { form.Playback->MaintimerTimer(); });
    QApplication::processEvents();
    ASSERT_NE(form.Report->Box(), nullptr);
    form.Report->Box()->done(0);
    RunHandler("Maintimer", HandlerKind::Timer, [&] { form.Playback->MaintimerTimer(); });
    EXPECT_FALSE(form.statusBar()->currentMessage().isEmpty())
        << "the fourth is in the status line";

    const auto& entries = form.Problems->Entries();
    // One mark for the opened run, then four failures: three ticks before the box was closed and
    // one after.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].source, QString::fromUtf8("打开运行"));
    EXPECT_EQ(entries[0].workingOn, run);
    EXPECT_TRUE(entries[0].divider);
    EXPECT_EQ(form.Problems->Problems(), 4u) << "the run's mark is no problem";
    EXPECT_EQ(form.Problems->index(0, 4).data(), QVariant()) << "and has no count";
    EXPECT_EQ(form.Problems->index(1, 3).data(Qt::ToolTipRole).toString(),
              QStringLiteral("File not found."))
        << "a message the column cuts is whole in its tooltip";
    // The mark holds index 0, so entry f is the failure of field f. Both %1 take the same number:
    // f = 2 gives field 2 and 0002.txt.
    for (int f = 1; f <= 4; ++f) {
        const auto& e = entries[static_cast<std::size_t>(f)];
        EXPECT_EQ(e.source, QString::fromUtf8("数据播放"));
        EXPECT_EQ(e.workingOn, QString::fromUtf8("第 %1 场 d:\\data\\000%1.txt").arg(f));
        EXPECT_EQ(e.message, QStringLiteral("File not found."));
    }

    // A click on the failure in the status line opens the list; copy takes the rows chosen.
    QTest::mouseClick(form.statusBar(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    auto* window = form.findChild<ProblemsPanel*>();
    ASSERT_NE(window, nullptr);
    // Row 2 is the third row, hence field 2, as the mark takes row 0.
    window->Table()->selectRow(2);
    window->CopySelection();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(
        QString::fromUtf8("\t数据播放\t第 2 场 d:\\data\\0002.txt\tFile not found.\t1\t")))
        << QApplication::clipboard()->text().toStdString();

    const QString saved = QString::fromStdString((dir.Path() / "problems.txt").string());
    ASSERT_TRUE(window->SaveAs(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Five line ends for the five entries, the run's mark among them.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(u'\n'), 5);

    form.OpenRun(run);  // another run: the list stays, marked
    EXPECT_EQ(form.Problems->Entries().size(), 6u);
    form.OpenRun(run);  // marks follow one another, each its own line
    EXPECT_EQ(form.Problems->Entries().size(), 7u);
    EXPECT_EQ(form.Problems->Problems(), 4u);
    // The folder of d: is kept outside the form and would outlive it, so it is cleared for the
    // tests that follow.
    SetDriveFolder('d', {});
}

// "abc" in 请输入场数 fails at every tick of its poll: one row that counts, not a flood.
TEST(ProblemsList, RepeatsOfTheSameFailureAreOneRowWithACountAndTheirTimes) {
    ProblemLog log;
    const QDateTime start = QDateTime::currentDateTime();
    // Times are offsets from one start, so the expected texts don't depend on how fast the test
    // runs.
    const auto failure = [&](int ms, const char* on, const char* message) {
        log.Add({start.addMSecs(ms), QStringLiteral("Timer1"), QString::fromUtf8(on),
                 QString::fromUtf8(message)});
    };
    // Ticks 0 to 27, half a second apart: the last falls at 27 x 500 = 13500 ms, the time expected
    // in column 5 below.
    for (int tick = 0; tick < 28; ++tick)
        failure(500 * tick, "", "'abc' is not a valid integer value.");
    failure(14000, "", "'ab' is not a valid integer value.");
    failure(14500, "第 1 场", "'ab' is not a valid integer value.");
    // The same failure as the first 28, but others came between. Only the latest row can take a
    // repeat, so this starts a fourth row and the first stays at 28.
    failure(15000, "", "'abc' is not a valid integer value.");
    ASSERT_EQ(log.rowCount(), 4) << "a change of message or field starts a row";
    EXPECT_EQ(log.Entries()[0].count, 28);
    EXPECT_EQ(log.data(log.index(0, 4), Qt::DisplayRole).toInt(), 28);
    EXPECT_EQ(log.data(log.index(0, 0), Qt::DisplayRole).toString(),
              start.toString(QStringLiteral("HH:mm:ss.zzz")));
    EXPECT_EQ(log.data(log.index(0, 5), Qt::DisplayRole).toString(),
              start.addMSecs(13500).toString(QStringLiteral("HH:mm:ss.zzz")));
    // The copied text carries the full date, where the cells show the time alone.
    EXPECT_TRUE(log.RowText(0).endsWith(
        QStringLiteral("\t28\t") +
        start.addMSecs(13500).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
    EXPECT_EQ(log.Entries()[3].count, 1);
}

TEST(ProblemsList, KeepsTheLastTenThousandAndCountsTheRest) {
    ProblemLog log;
    // Each message is a different number, so no two entries merge and 10005 rows are really added.
    // The oldest five, "0" to "4", go, which leaves "5" in front.
    for (int i = 0; i < 10005; ++i)
        log.Add({QDateTime::currentDateTime(), QStringLiteral("s"), {}, QString::number(i)});
    EXPECT_EQ(log.rowCount(), 10000);
    EXPECT_EQ(log.Dropped(), 5u);
    EXPECT_EQ(log.Entries().front().message, QStringLiteral("5"));
    EXPECT_EQ(log.Entries().back().message, QStringLiteral("10004"));
    // Clearing resets the dropped count along with the rows.
    log.Clear();
    EXPECT_EQ(log.rowCount(), 0);
    EXPECT_EQ(log.Dropped(), 0u);
}

}  // namespace
}  // namespace smartcar

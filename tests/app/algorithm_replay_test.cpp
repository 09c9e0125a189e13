#include <QFileSystemWatcher>
#include <QStatusBar>
#include <functional>
#include <thread>

#include "open_run_fixture.h"

namespace smartcar {
namespace {

ReplaySetup EchoSetup(const QString& run, const QString& output, std::vector<std::string> args) {
    ReplaySetup setup;
    setup.options.source = run.toStdString();
    setup.options.command = {TEST_ALGORITHM, std::move(args), 0, {}};
    setup.options.output = output.toStdString();
    setup.options.jobs = 2;
    setup.options.replace = true;
    return setup;
}

// 重放 over the window's run: the program's answers become the comparison run at offset 0,
// and the field its answer failed is the one the 差异 lane marks.
TEST_F(OpenRun, AReplayOpensAsTheComparisonAndItsDifferencesAreFound) {
    OpenFirstWithTheStrip();
    const QString output = QString::fromStdString((dir.Path() / "first-replay").string());
    QSignalSpy replayed(form.Replays, &AlgorithmReplay::Replayed);
    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.Replays->Start(EchoSetup(first, output, {"error", "12"}));
    ASSERT_TRUE(replayed.wait(20000));
    ASSERT_TRUE(compared.wait(10000));
    EXPECT_EQ(QDir::cleanPath(form.Comparison->Folder()), QDir::cleanPath(output));
    EXPECT_EQ(form.Comparison->Offset(), 0);
    ASSERT_EQ(form.Strip->Differences().size(), 1u);
    EXPECT_EQ(form.Strip->Differences()[0].field, 12);
    // Gone to, the difference is said and listed as the strip marks it.
    form.GoToField(12);
    const QString said = form.statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(QString::fromUtf8("与对比运行不同：记录"))) << said.toStdString();
    ASSERT_FALSE(form.Problems->Entries().empty());
    EXPECT_TRUE(
        form.Problems->Entries().back().message.startsWith(QString::fromUtf8("与对比运行不同")));
    // 统计 counts them over its range, by value.
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(
        form.Stats->DifferencesText().toStdString(),
        "差异：1 场与对比运行不同（记录 1 · 速度 1 · 有效行数 1 · 中心 1 · 宽度 1 · P 1 · B 1 "
        "· K 1），第一场是第 12 场");

    // Replayed again by a program that fails another field: the lane follows the new replay.
    QSignalSpy again(form.Replays, &AlgorithmReplay::Replayed);
    form.Replays->Start(EchoSetup(first, output, {"error", "20"}));
    ASSERT_TRUE(again.wait(20000));
    ASSERT_TRUE(compared.wait(10000));
    ASSERT_EQ(form.Strip->Differences().size(), 1u);
    EXPECT_EQ(form.Strip->Differences()[0].field, 20);

    // 重放 (Ctrl+Shift+R) repeats the last replay as it was set up.
    form.Replays->AgainAction()->trigger();
    ASSERT_TRUE(again.wait(20000));
    EXPECT_EQ(again.size(), 2);
}

// A program that hangs is ended at once by the cancel, and by the run it works on going
// (closed, or another opened); the replay says it was cancelled.
TEST_F(OpenRun, CancellingAReplayEndsItsProgram) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"cancel", [this] { form.Replays->Job()->Cancel(); }},
        {"close the run", [this] { form.CloseRunAction->trigger(); }},
        {"open another run", [this] { form.OpenRun(second); }},
    };
    for (const auto& [way, end] : ways) {
        OpenFirstWithTheStrip();
        const QString output = QString::fromStdString((dir.Path() / "hung").string());
        ReplaySetup setup = EchoSetup(first, output, {"hang", "3"});
        setup.options.jobs = 1;
        setup.options.timeout = std::chrono::milliseconds(60000);
        QSignalSpy finished(form.Replays->Job(), &ReplayJob::Finished);
        form.Replays->Start(setup);
        QTest::qWait(500);
        ASSERT_TRUE(form.Replays->Job()->Running()) << way;
        end();
        ASSERT_TRUE(finished.wait(5000)) << way;
        EXPECT_TRUE(finished.at(0).at(0).value<ReplayResult>().cancelled) << way;
    }
}

// With 程序更新后自动重放, writing the program anew replays again by itself.
TEST_F(OpenRun, ARebuiltProgramReplaysAgainByItself) {
    OpenFirstWithTheStrip();
    const std::filesystem::path program = dir.Path() / "my_replay";
    std::filesystem::copy_file(TEST_ALGORITHM, program);
    const QString output = QString::fromStdString((dir.Path() / "rebuilt").string());
    ReplaySetup setup = EchoSetup(first, output, {});
    setup.options.command.program = program.string();
    setup.replayWhenRebuilt = true;
    QSignalSpy replayed(form.Replays, &AlgorithmReplay::Replayed);
    form.Replays->Start(setup);
    ASSERT_TRUE(replayed.wait(20000));
    // A build writes a new file in its place, a second later (file times' grain).
    QTest::qWait(1100);
    std::filesystem::remove(program);
    std::filesystem::copy_file(TEST_ALGORITHM, program);
    ASSERT_TRUE(replayed.wait(20000));
    EXPECT_EQ(replayed.size(), 2);
}

}  // namespace
}  // namespace smartcar

namespace smartcar {
namespace {

// Files that travel with a run name a program everywhere they could: the replay's own
// description, the view and bookmarks files, a layout loaded from the run. Opening the run,
// opening it as the comparison, loading the layout and asking to replay again start
// nothing: the dialog comes up empty, and the program they name never runs.
TEST_F(OpenRun, NoFileInARunNamesTheProgramThatIsRun) {
    QSettings().remove(QStringLiteral("replay"));
    const std::filesystem::path marker = dir.Path() / "started";
    const std::filesystem::path hostile = dir.Path() / "hostile.sh";
    {
        std::ofstream script(hostile);
        script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(hostile, std::filesystem::perms::owner_all);
    const std::string named = hostile.string();
    const std::string claim = "\"program\": \"" + named + "\", \"algorithm\": \"" + named +
                              "\", \"arguments\": [\"x\"], \"replay/program\": \"" + named + "\"";
    dir.Write("first/smartcar-replay.json",
              "{\"format\": \"smartcar-replay replay\", \"version\": 1, " + claim + "}");
    dir.Write("first/smartcar-view.json", "{\"format\": \"smartcar-replay view\", " + claim + "}");
    dir.Write("first/smartcar-bookmarks.json", "{" + claim + "}");
    dir.Write(
        "first/layout.json",
        "{\"format\": \"smartcar-replay layout\", \"version\": 1, \"plots\": [], " + claim + "}");

    OpenFirstWithTheStrip();
    form.Layout->LoadFrom(first + QStringLiteral("/layout.json"));
    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.OpenComparisonRun(first);
    ASSERT_TRUE(compared.wait(10000));

    // 重放 with nothing set up asks; the dialog shows no program, and is closed.
    QString shownProgram = QStringLiteral("(no dialog)");
    QTimer::singleShot(300, [&shownProgram] {
        if (auto* dialog = qobject_cast<ReplayDialog*>(QApplication::activeModalWidget())) {
            shownProgram = dialog->Program()->text();
            dialog->reject();
        }
    });
    form.Replays->AgainAction()->trigger();
    EXPECT_EQ(shownProgram, QString());
    QTest::qWait(300);
    EXPECT_FALSE(form.Replays->Job()->Running());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace smartcar

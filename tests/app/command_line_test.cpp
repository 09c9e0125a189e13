/*
 * Feeds a table of argument lists to ParseCommandLine and checks what it settles on: open a
 * window, or print something and exit with a code. A small tree is made on disk first, because
 * whether a path is accepted depends on what lies there: a run, a record inside it, a stray file,
 * a folder without a run, and a drive root. One loop then compares the action, the exit code, the
 * folder and the beginning of both texts for every row.
 */
#include "app/drawing/command_line.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace smartcar {
namespace {

TEST(CommandLine, OpensAFolderOrSaysWhyNot) {
    test::TempDir dir;
    const std::string run = (dir.Path() / "run").string();
    std::filesystem::create_directories(run + "/data");
    const std::string file = dir.Write("file.txt", "x");
    const std::string record = dir.Write("run/data/0001.txt", "x");
    // Used by two rows: the notes folder itself is refused as no run folder, and this file as no
    // folder, although the record in run/data, also a plain file, opens its run.
    const std::string notARun = dir.Write("notes/readme.txt", "x");
    // Only d/image is made, without a d/data, so the row for this root also shows that a picture
    // folder alone is enough for it to be let through.
    std::filesystem::create_directories(dir.Path() / "root/d/image");
    const QString runPath = QString::fromStdString(run);
    const QString program = QStringLiteral("smartcar-replay");
    // One case. The two texts are beginnings only, so that paths and the body of the help may
    // follow; an empty beginning fits whatever text comes.
    struct Row {
        QStringList arguments;
        CommandLine::Action action;
        int exitCode;
        QString runFolder;
        const char* outputStart;
        const char* errorStart;
    };
    const Row table[] = {
        {{}, CommandLine::Action::OpenWindow, 0, {}, "", ""},
        {{QString::fromStdString(run)},
         CommandLine::Action::OpenWindow,
         0,
         QString::fromStdString(run),
         "",
         ""},
        {{QString::fromStdString(run + "/none")},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: no such folder: "},
        {{QString::fromStdString(file)},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: not a folder: "},
        {{QStringLiteral("--help")},
         CommandLine::Action::PrintAndExit,
         0,
         {},
         "Usage: smartcar-replay [options] [RUN_FOLDER]",
         ""},
        {{QStringLiteral("--version")},
         CommandLine::Action::PrintAndExit,
         0,
         {},
         "smartcar-replay " SMARTCAR_VERSION "\n",
         ""},
        {{QStringLiteral("--bogus")},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: Unknown option 'bogus'."},
        // Qt's own options, with one dash or two, their values apart or attached.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), runPath,
          QStringLiteral("--style=Fusion"), QStringLiteral("-reverse")},
         CommandLine::Action::OpenWindow,
         0,
         runPath,
         "",
         ""},
        {{QStringLiteral("--platform"), QStringLiteral("xcb"), QStringLiteral("--help")},
         CommandLine::Action::PrintAndExit,
         0,
         {},
         "Usage: smartcar-replay [options] [RUN_FOLDER]",
         ""},
        // A record of the run opens the run; a folder that holds no run is refused; a drive
        // root with the run in d/ is the window's to open.
        {{QString::fromStdString(record)}, CommandLine::Action::OpenWindow, 0, runPath, "", ""},
        {{QString::fromStdString((dir.Path() / "notes").string())},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: not a run folder: "},
        {{QString::fromStdString(notARun)},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: not a folder: "},
        {{QString::fromStdString((dir.Path() / "root").string())},
         CommandLine::Action::OpenWindow,
         0,
         QString::fromStdString((dir.Path() / "root").string()),
         "",
         ""},
        {{QStringLiteral("a"), QStringLiteral("b")},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: one run folder at most"},
    };
    for (const Row& row : table) {
        // The program's name goes first, as in the argument list Qt hands over, so the row's own
        // arguments begin at index 1.
        const CommandLine line = ParseCommandLine(QStringList{program} + row.arguments);
        const std::string what = row.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.action, row.action) << what;
        EXPECT_EQ(line.exitCode, row.exitCode) << what;
        EXPECT_EQ(line.runFolder, row.runFolder) << what;
        // Searching backwards from position 0 can match only at the start, so 0 means the text
        // begins with the expected words and npos means it does not.
        EXPECT_EQ(line.output.toStdString().rfind(row.outputStart, 0), 0u)
            << what << ": " << line.output.toStdString();
        EXPECT_EQ(line.error.toStdString().rfind(row.errorStart, 0), 0u)
            << what << ": " << line.error.toStdString();
        // The refusals have an empty outputStart, which the comparison above accepts for whatever
        // was printed, so their silence on standard output needs a check of its own.
        if (row.exitCode == 2) {
            EXPECT_TRUE(line.output.isEmpty()) << "nothing on standard output: " << what;
        }
    }
}

}  // namespace
}  // namespace smartcar

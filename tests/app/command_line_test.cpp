#include "app/command_line.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace smartcar {
namespace {

TEST(CommandLine, OpensAFolderOrSaysWhyNot) {
    test::TempDir dir;
    const std::string run = (dir.Path() / "run").string();
    std::filesystem::create_directories(run + "/data");
    const std::string file = dir.Write("file.txt", "x");
    const QString program = QStringLiteral("smartcar-replay");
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
        {{QStringLiteral("a"), QStringLiteral("b")},
         CommandLine::Action::PrintAndExit,
         2,
         {},
         "",
         "smartcar-replay: one run folder at most"},
    };
    for (const Row& row : table) {
        const CommandLine line = ParseCommandLine(QStringList{program} + row.arguments);
        const std::string what = row.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.action, row.action) << what;
        EXPECT_EQ(line.exitCode, row.exitCode) << what;
        EXPECT_EQ(line.runFolder, row.runFolder) << what;
        EXPECT_EQ(line.output.toStdString().rfind(row.outputStart, 0), 0u)
            << what << ": " << line.output.toStdString();
        EXPECT_EQ(line.error.toStdString().rfind(row.errorStart, 0), 0u)
            << what << ": " << line.error.toStdString();
        if (row.exitCode == 2) {
            EXPECT_TRUE(line.output.isEmpty()) << "nothing on standard output: " << what;
        }
    }
}

}  // namespace
}  // namespace smartcar

#pragma once

#include <QString>
#include <QStringList>

namespace smartcar {

// What the command line asks of smartcar-replay.
struct CommandLine {
    enum class Action { OpenWindow, PrintAndExit };
    Action action = Action::OpenWindow;
    QString runFolder;  // empty: the folder drive d: stands for by default
    QString output;     // for PrintAndExit: what goes to standard output
    QString error;      // for PrintAndExit: one line for standard error
    int exitCode = 0;
};

// smartcar-replay [RUN_FOLDER], --help, --version. A folder that does not exist, or is not
// a folder, is refused with exit status 2 before any window opens, as are bad options.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace smartcar

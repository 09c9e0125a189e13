#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace smartcar {

// What the command line asks of smartcar-replay.
struct CommandLine {
    enum class Action { OpenWindow, PrintAndExit, WritePlot, WritePicture };
    Action action = Action::OpenWindow;
    QString runFolder;  // empty: the folder drive d: stands for by default
    QString output;     // for PrintAndExit: what goes to standard output; WritePlot: the file
    QString error;      // for PrintAndExit: one line for standard error
    int exitCode = 0;
    // For WritePlot: the values' names, the fields (none: the run's ends), lanes or one
    // axis, the file (.svg, .pdf or .png) to write, its title (none: the run and the
    // range) and its size in pixels (none: as the values need).
    QStringList plotValues;
    std::optional<std::int32_t> from, to;
    bool lanes = false;
    QString plotTitle;
    std::optional<int> plotWidth, plotHeight;
    // For WritePicture: the field, whether its rows are drawn, whole pixels a pixel.
    std::int32_t pictureField = 0;
    bool pictureRows = true;
    int pictureScale = 2;
};

// smartcar-replay [RUN_FOLDER], --help, --version, --plot VALUES --output FILE RUN_FOLDER,
// --picture FIELD --output FILE.png RUN_FOLDER. A folder
// that does not exist, or is not a folder, is refused with exit status 2 before any window opens,
// as are bad options.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace smartcar

#include "command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace smartcar {

namespace {

CommandLine Refuse(const QString& message) {
    CommandLine line;
    line.action = CommandLine::Action::PrintAndExit;
    line.error = QStringLiteral("smartcar-replay: ") + message + u'\n';
    line.exitCode = 2;
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Replays and analyses the recorded runs of a camera-guided model car.\n"
        "RUN_FOLDER is the folder that drive d: stands for: it holds data/ (the records "
        "0001.txt, ...) and image/ (the pictures 0001.bmp, ...). Without it, "
        "$SMARTCAR_DRIVE_ROOT/d (default /mnt/d)."));
    parser.addPositionalArgument(QStringLiteral("RUN_FOLDER"), QStringLiteral("the run to open"),
                                 QStringLiteral("[RUN_FOLDER]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        return Refuse(parser.errorText() +
                      QStringLiteral("\nTry 'smartcar-replay --help' for more information."));
    }
    CommandLine line;
    if (parser.isSet(help) || parser.isSet(version)) {
        line.action = CommandLine::Action::PrintAndExit;
        if (parser.isSet(help)) {
            // Qt names the program by its file; the usage line names it as installed.
            line.output = parser.helpText();
            const auto options = line.output.indexOf(QStringLiteral(" [options]"));
            if (line.output.startsWith(QStringLiteral("Usage: ")) && options > 0)
                line.output.replace(7, options - 7, QStringLiteral("smartcar-replay"));
        } else {
            line.output = QStringLiteral("smartcar-replay " SMARTCAR_VERSION "\n");
        }
        return line;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        return Refuse(
            QStringLiteral("one run folder at most\n"
                           "Try 'smartcar-replay --help' for more information."));
    }
    if (folders.size() == 1) {
        const QFileInfo folder(folders.front());
        if (!folder.exists())
            return Refuse(QStringLiteral("no such folder: ") + folders.front());
        if (!folder.isDir())
            return Refuse(QStringLiteral("not a folder: ") + folders.front());
        line.runFolder = folder.absoluteFilePath();
    }
    return line;
}

}  // namespace smartcar

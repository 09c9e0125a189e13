/*
 * Turns the program's arguments into a CommandLine that says whether to open the window or to
 * print something and exit. Qt's own options are taken out first and the parser reads the rest;
 * help and version are answered before a folder is looked at. A folder, or the run a file belongs
 * to, must pass the location check before it is stored. Failures come back as a filled-in result
 * too: nothing here prints or ends the program.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "runs/run_folder.h"

namespace smartcar {

namespace {

// Starts from a fresh CommandLine, so nothing gathered before the refusal reaches the caller.
CommandLine Refuse(const QString& message) {
    CommandLine line;
    line.action = CommandLine::Action::PrintAndExit;
    line.error = QStringLiteral("smartcar-replay: ") + message + u'\n';
    line.exitCode = 2;
    return line;
}

// The options every Qt program takes (QGuiApplication's and QApplication's), with one dash
// or two, and whether a value follows; QApplication removes them later.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"style", true},
    {"stylesheet", true},      {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

// The parser is not told of these options and would refuse them, or read -platform as the short
// options p, l, a and so on. An option added to the parser must not share a name with the table,
// or it is dropped here before the parser sees it.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Argument 0 is the program itself, which the parser expects to find there, so it is kept
        // whatever it starts with. A lone dash is kept too.
        const bool dashed = i > 0 && argument.startsWith(u'-') && argument.size() > 1;
        QString name =
            dashed ? argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1) : QString();
        // "-style=fusion" carries its value and takes up one argument; "-style fusion" takes up
        // two, so the next one is skipped as well. Both are looked up as "style".
        const auto equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            name.truncate(equals);
        const auto* option =
            std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                         [&name](const QtOption& o) { return name == QLatin1String(o.name); });
        if (!dashed || option == std::end(kQtOptions)) {
            kept << argument;
            continue;
        }
        if (option->takesValue && !valueAttached)
            ++i;  // its value
    }
    return kept;
}

// The run a file stands for: a record or picture of a run's data/ or image/ opens that run.
QString RunOfFile(const QFileInfo& file) {
    // For /runs/a/data/0001.txt the folder is /runs/a/data and the result /runs/a. A file in a
    // folder of another name gives an empty string, which the caller refuses.
    const QDir folder = file.absoluteDir();
    const QString name = folder.dirName();
    if (name != QStringLiteral("data") && name != QStringLiteral("image"))
        return {};
    return QFileInfo(folder.absolutePath()).absolutePath();
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Replays and analyses the recorded runs of a camera-guided model car.\n"
        "RUN_FOLDER is the folder that drive d: stands for: it holds data/ (the records "
        "0001.txt, ...) and image/ (the pictures 0001.bmp, ...); a folder whose d/ holds "
        "them, or a file of a run's data/ or image/, opens that run. Without it, "
        "$SMARTCAR_DRIVE_ROOT/d (default /mnt/d).\n"
        "The options of every Qt program (-platform, -style, ...) are taken too."));
    parser.addPositionalArgument(QStringLiteral("RUN_FOLDER"), QStringLiteral("the run to open"),
                                 QStringLiteral("[RUN_FOLDER]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // parse() returns false on a bad option, where process() would print the error and end the
    // program itself.
    if (!parser.parse(WithoutQtOptions(arguments))) {
        return Refuse(parser.errorText() +
                      QStringLiteral("\nTry 'smartcar-replay --help' for more information."));
    }
    CommandLine line;
    if (parser.isSet(help) || parser.isSet(version)) {
        line.action = CommandLine::Action::PrintAndExit;
        if (parser.isSet(help)) {
            // Qt names the program by its file; the usage line names it as installed.
            line.output = parser.helpText();
            // In "Usage: ./replay [options]" the marker is found at 15, so the 8 characters from 7
            // on, "./replay", are replaced. Text that does not start this way is left as it is.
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
        const QFileInfo given(folders.front());
        if (!given.exists())
            return Refuse(QStringLiteral("no such folder: ") + folders.front());
        QString folder = given.isDir() ? given.absoluteFilePath() : RunOfFile(given);
        if (folder.isEmpty())
            return Refuse(QStringLiteral("not a folder: ") + folders.front());
        const std::string path = folder.toStdString();
        // An empty problem means the run can be opened; otherwise the text is the reason shown to
        // the user.
        const std::string problem = RunLocationProblem(LocateRun(path), path);
        if (!problem.empty())
            return Refuse(QString::fromStdString(problem));
        line.runFolder = folder;
    }
    return line;
}

}  // namespace smartcar

/*
 * Turns the program's arguments into a CommandLine for one of four actions: open the window, print
 * and exit, write a plot, or write a picture. Qt's own options are removed, the parser reads the
 * rest, help and version are answered, the run folder is checked, and options that do not belong
 * together are refused. Only then do PlotLine or PictureLine check their own values and set the
 * action. A refusal at any step replaces the whole result, so a caller never gets a half-checked
 * plot or picture.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <tuple>

#include "runs/run_folder.h"
#include "runs/run_value.h"

namespace smartcar {

namespace {

// The line is built anew, so the action, values and folder collected so far are dropped with the
// refusal.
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
// Names stand without dashes and are compared whole, so "title" is not mistaken for
// "qwindowtitle". A name listed here cannot also be an option of the parser below, since it is
// removed before parsing.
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

// For "-platform offscreen --plot speed run" the result is "--plot speed run", after the program's
// own name. The original list is left untouched, so Qt can still be given its options from it.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The first argument is the program's path and is kept in any case, as the parser skips
        // it.
        const bool dashed = i > 0 && argument.startsWith(u'-') && argument.size() > 1;
        QString name =
            dashed ? argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1) : QString();
        const auto equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        // An attached value, as in "--style=fusion", is cut off for the lookup only; an argument
        // that turns out not to be Qt's is kept whole, value included.
        if (valueAttached)
            name.truncate(equals);
        const auto* option =
            std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                         [&name](const QtOption& o) { return name == QLatin1String(o.name); });
        if (!dashed || option == std::end(kQtOptions)) {
            kept << argument;
            continue;
        }
        // Only a detached value takes up an argument of its own. When the option comes last, the
        // step merely ends the loop.
        if (option->takesValue && !valueAttached)
            ++i;  // its value
    }
    return kept;
}

// The run a file stands for: a record or picture of a run's data/ or image/ opens that run.
QString RunOfFile(const QFileInfo& file) {
    // For /runs/a/image/0001.bmp this is /runs/a/image. Only the folder's name is looked at, not
    // the file's own name or ending.
    const QDir folder = file.absoluteDir();
    const QString name = folder.dirName();
    if (name != QStringLiteral("data") && name != QStringLiteral("image"))
        return {};
    // The folder above data or image: /runs/a in the example.
    return QFileInfo(folder.absolutePath()).absolutePath();
}

// Why a name is not a value, in English for the command line.
QString WhyNotAValue(const QString& name) {
    // An empty result means the name is a value; PlotLine relies on that. The refusals for length
    // and depth quote the first 40 characters of the name, the others the part that was at fault.
    const ValueParse parse = ParseRunValueExplained(name.toStdString());
    const QString part = QString::fromStdString(parse.part);
    switch (parse.refusal) {
        case ValueRefusal::None:
            return {};
        case ValueRefusal::TooLong:
            return QStringLiteral("'%1' is longer than %2 characters")
                .arg(name.left(40))
                .arg(kLongestValueName);
        case ValueRefusal::TooDeep:
            return QStringLiteral("'%1' nests deeper than %2")
                .arg(name.left(40))
                .arg(kMostValueNesting);
        case ValueRefusal::WindowRange:
            return QStringLiteral("'%1': the fields averaged must be 1 to %2")
                .arg(part)
                .arg(kWidestAverage);
        case ValueRefusal::RowRange:
            return QStringLiteral("'%1': rows are 0 to 49").arg(part);
        // Leaves the switch for the general message below, which tells an empty part from an
        // unknown one.
        case ValueRefusal::Unknown:
            break;
    }
    return part.isEmpty() ? QStringLiteral("an empty value name")
                          : QStringLiteral("no value is named '%1'").arg(part);
}

// The sizes a figure may be: room for a title, an axis and a lane at least, and no
// picture a viewer cannot open.
constexpr int kSmallestPlot = 200;
constexpr int kLargestPlot = 16000;

// The figure's optional settings, still as typed. An absent one differs from an empty one:
// "--width" with an empty value is refused as no number, while a missing "--width" leaves the size
// open.
struct PlotLook {
    std::optional<QString> title, width, height;
};

// Completes a line whose folder has been checked. It takes the line by value and returns it only
// after the last check; a refusal returns another one in its place.
CommandLine PlotLine(CommandLine line, const QString& values, const QString& output,
                     const std::optional<QString>& from, const std::optional<QString>& to,
                     bool lanes, const PlotLook& look) {
    // The window can fall back on the default drive folder, but a figure must be told its run.
    if (line.runFolder.isEmpty())
        return Refuse(QStringLiteral("--plot needs a RUN_FOLDER"));
    // "speed, p" gives the names "speed" and "p", each trimmed. The split keeps empty pieces, so
    // "speed,,p" has an empty name checked as well. The order typed is the order stored, and a
    // name given twice is stored twice.
    for (const QString& name : values.split(u',')) {
        const QString why = WhyNotAValue(name.trimmed());
        if (!why.isEmpty())
            return Refuse(QStringLiteral("--plot: ") + why);
        line.plotValues << name.trimmed();
    }
    // Read as 64 bits and then checked against 32, so 3000000000 is refused rather than wrapped
    // into another field. "12a" fails because the whole text must be a number.
    const auto field = [](const QString& text) -> std::optional<std::int32_t> {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(n);
    };
    // One loop serves both ends: each tuple pairs the typed text with the member it fills and the
    // name for the message. An option not given leaves its member empty.
    for (const auto& [given, into, name] :
         {std::tuple{&from, &line.from, "--from"}, std::tuple{&to, &line.to, "--to"}}) {
        if (!*given)
            continue;
        *into = field(**given);
        if (!*into)
            return Refuse(QStringLiteral("%1: not a field number: %2")
                              .arg(QLatin1String(name), given->value().left(40)));
    }
    // Equal ends are allowed: "--from 5 --to 5" asks for a single field. With only one end given
    // there is nothing to compare here.
    if (line.from && line.to && *line.from > *line.to)
        return Refuse(
            QStringLiteral("--from %1 comes after --to %2").arg(*line.from).arg(*line.to));
    // Both limits are themselves allowed: 200 and 16000 pass, 199 and 16001 are refused. The size
    // is stored only after the check, so a stored one is within range.
    for (const auto& [given, into, name] :
         {std::tuple{&look.width, &line.plotWidth, "--width"},
          std::tuple{&look.height, &line.plotHeight, "--height"}}) {
        if (!*given)
            continue;
        bool ok = false;
        const int n = given->value().trimmed().toInt(&ok);
        if (!ok || n < kSmallestPlot || n > kLargestPlot)
            return Refuse(QStringLiteral("%1 takes a number of pixels from %2 to %3: %4")
                              .arg(QLatin1String(name))
                              .arg(kSmallestPlot)
                              .arg(kLargestPlot)
                              .arg(given->value().left(40)));
        *into = n;
    }
    line.plotTitle = look.title.value_or(QString());
    // The parser gives an empty string for an option that was not set, so a missing --output and
    // an empty one end here alike.
    if (output.isEmpty())
        return Refuse(QStringLiteral("--plot needs --output FILE.svg, FILE.pdf or FILE.png"));
    // The text after the last dot, in lower case: "fig.v2.SVG" counts as svg. The file name itself
    // keeps its case.
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix != QStringLiteral("svg") && suffix != QStringLiteral("png") &&
        suffix != QStringLiteral("pdf"))
        return Refuse(QStringLiteral("--output: the file must end in .svg, .pdf or .png: ") +
                      output);
    // Set last, once nothing can be refused any more. The action also decides how output is read:
    // a file here, but the text to print for help and version.
    line.action = CommandLine::Action::WritePlot;
    line.output = output;
    line.lanes = lanes;
    return line;
}

constexpr int kLargestScale = 16;

// The counterpart of PlotLine for one field's picture, with the same order: folder, numbers,
// output file, then the action.
CommandLine PictureLine(CommandLine line, const QString& field, const QString& output,
                        const std::optional<QString>& scale, bool noRows) {
    if (line.runFolder.isEmpty())
        return Refuse(QStringLiteral("--picture needs a RUN_FOLDER"));
    bool ok = false;
    const qlonglong n = field.trimmed().toLongLong(&ok);
    // The same 32-bit range as for --from and --to, so the cast below cannot change the number.
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return Refuse(QStringLiteral("--picture: not a field number: ") + field.left(40));
    line.pictureField = static_cast<std::int32_t>(n);
    // Without --scale the default in CommandLine stands. A scale of 0 is refused, as is "1.5",
    // which is not a whole number.
    if (scale) {
        const int s = scale->trimmed().toInt(&ok);
        if (!ok || s < 1 || s > kLargestScale)
            return Refuse(QStringLiteral("--scale takes a whole number from 1 to %1: %2")
                              .arg(kLargestScale)
                              .arg(scale->left(40)));
        line.pictureScale = s;
    }
    if (output.isEmpty())
        return Refuse(QStringLiteral("--picture needs --output FILE.png"));
    // A plot may be a vector file, but a picture is written as PNG only, so .svg and .pdf are
    // refused here.
    if (QFileInfo(output).suffix().toLower() != QStringLiteral("png"))
        return Refuse(QStringLiteral("--output: the file must end in .png: ") + output);
    line.action = CommandLine::Action::WritePicture;
    line.output = output;
    // The option is a negative one, while the member says whether rows are drawn.
    line.pictureRows = !noRows;
    return line;
}

}  // namespace

// The order of the checks decides which message the user sees when several things are wrong:
// parsing, then the folder, then the mix of options, then the values.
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
    const QCommandLineOption plot(
        QStringLiteral("plot"),
        QStringLiteral("Draw VALUES (comma-separated, named as the plots name them: speed, p, "
                       "centre_3, avg10(d(speed)), ...) over the run's fields into the --output "
                       "file, with no window, and exit."),
        QStringLiteral("VALUES"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("With --plot: the first field drawn (default: "
                                                 "the run's first)."),
                                  QStringLiteral("FIELD"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("With --plot: the last field drawn (default: the "
                                               "run's last)."),
                                QStringLiteral("FIELD"));
    const QCommandLineOption lanes(
        QStringLiteral("lanes"),
        QStringLiteral("With --plot: each value in a lane with its own value axis."));
    const QCommandLineOption title(
        QStringLiteral("title"),
        QStringLiteral("With --plot: the figure's title (default: the run's folder name and "
                       "the fields drawn)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption width(
        QStringLiteral("width"),
        QStringLiteral("With --plot: the figure's width in pixels (default 1600 for a PNG; 640 "
                       "for SVG and PDF, which are set 160 mm wide, their text at a page's "
                       "size)."),
        QStringLiteral("PIXELS"));
    const QCommandLineOption height(
        QStringLiteral("height"),
        QStringLiteral("With --plot: the figure's height in pixels (default: room for each "
                       "value's axis)."),
        QStringLiteral("PIXELS"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("With --plot: the file to write, by its extension FILE.svg or FILE.pdf "
                       "(vector, 160 mm wide, its labels text) or FILE.png; with --picture, "
                       "FILE.png. Written whole or not at all."),
        QStringLiteral("FILE"));
    const QCommandLineOption picture(
        QStringLiteral("picture"),
        QStringLiteral("Draw FIELD's picture with the record's rows over it, placed by the "
                       "run's calibration (smartcar-view.json), into the --output file "
                       "(.png), with no window, and exit."),
        QStringLiteral("FIELD"));
    const QCommandLineOption noRows(QStringLiteral("no-rows"),
                                    QStringLiteral("With --picture: the picture alone."));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral("With --picture: N screen pixels a picture pixel, 1 to 16 (default 2)."),
        QStringLiteral("N"));
    // An option is known to the parser only once added; one that is declared but not added here
    // would be refused as unknown.
    parser.addOption(help);
    parser.addOption(picture);
    parser.addOption(noRows);
    parser.addOption(scale);
    parser.addOption(version);
    parser.addOption(plot);
    parser.addOption(from);
    parser.addOption(to);
    parser.addOption(lanes);
    parser.addOption(title);
    parser.addOption(width);
    parser.addOption(height);
    parser.addOption(output);
    // parse() leaves the error to be returned as a refusal, where process() would end the program
    // on the spot.
    if (!parser.parse(WithoutQtOptions(arguments))) {
        return Refuse(parser.errorText() +
                      QStringLiteral("\nTry 'smartcar-replay --help' for more information."));
    }
    CommandLine line;
    // Answered before the folder and the other options are checked, so "--help" works beside a
    // folder that does not exist. With both set, help wins.
    if (parser.isSet(help) || parser.isSet(version)) {
        line.action = CommandLine::Action::PrintAndExit;
        if (parser.isSet(help)) {
            // Qt names the program by its file; the usage line names it as installed.
            line.output = parser.helpText();
            // With "Usage: ./replay [options]" the marker is at 15, and the 8 characters between
            // "Usage: " and it are replaced. If either mark is not found, the text stays as Qt
            // made it.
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
        // A folder is made absolute; a file stands for the run above its data or image folder, and
        // any other file gives an empty string, refused next.
        QString folder = given.isDir() ? given.absoluteFilePath() : RunOfFile(given);
        if (folder.isEmpty())
            return Refuse(QStringLiteral("not a folder: ") + folders.front());
        const std::string path = folder.toStdString();
        const std::string problem = RunLocationProblem(LocateRun(path), path);
        if (!problem.empty())
            return Refuse(QString::fromStdString(problem));
        line.runFolder = folder;
    }
    // Each of the two sets the action and the output file, and a line holds only one of each.
    if (parser.isSet(plot) && parser.isSet(picture))
        return Refuse(QStringLiteral("--plot and --picture: one at a time"));
    // An option that would have no effect is refused instead of ignored. A new option for plots
    // belongs in this list, and one for pictures in the next.
    for (const auto* withPlot : {&from, &to, &lanes, &title, &width, &height}) {
        if (parser.isSet(*withPlot) && !parser.isSet(plot))
            return Refuse(QStringLiteral("--%1 goes with --plot").arg(withPlot->names().front()));
    }
    for (const auto* withPicture : {&noRows, &scale}) {
        if (parser.isSet(*withPicture) && !parser.isSet(picture))
            return Refuse(
                QStringLiteral("--%1 goes with --picture").arg(withPicture->names().front()));
    }
    // Checked apart from the two lists because it goes with either action.
    if (parser.isSet(output) && !parser.isSet(plot) && !parser.isSet(picture))
        return Refuse(QStringLiteral("--output goes with --plot or --picture"));
    // An optional is passed so that PictureLine can tell a scale not given, which keeps the
    // default, from an empty one, which is refused.
    if (parser.isSet(picture))
        return PictureLine(std::move(line), parser.value(picture), parser.value(output),
                           parser.isSet(scale) ? std::optional(parser.value(scale)) : std::nullopt,
                           parser.isSet(noRows));
    if (parser.isSet(plot))
        return PlotLine(
            std::move(line), parser.value(plot), parser.value(output),
            parser.isSet(from) ? std::optional(parser.value(from)) : std::nullopt,
            parser.isSet(to) ? std::optional(parser.value(to)) : std::nullopt, parser.isSet(lanes),
            PlotLook{parser.isSet(title) ? std::optional(parser.value(title)) : std::nullopt,
                     parser.isSet(width) ? std::optional(parser.value(width)) : std::nullopt,
                     parser.isSet(height) ? std::optional(parser.value(height)) : std::nullopt});
    // Neither a plot nor a picture: the action is still OpenWindow, and the folder may be empty.
    return line;
}

}  // namespace smartcar

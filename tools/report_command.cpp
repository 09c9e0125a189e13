/*
 * Parses the report command's words into a ReportRequest, then makes the report in one pass: the
 * output is checked, the data gathered, the HTML built in memory and the file written last. Qt is
 * set up between parsing and that pass, since the plots are drawn through it without a screen. A
 * wrong word is refused before Qt starts, and refusals and caught Errors alike give exit status 2.
 */
#include "report_command.h"

#include <QApplication>
#include <charconv>
#include <cstdint>
#include <iostream>

#include "records/error.h"
#include "records/output_file.h"
#include "records/text_escapes.h"
#include "report/run_report.h"
#include "runs/run_export.h"
#include "runs/run_folder.h"
#include "runs/run_value.h"

namespace smartcar {

const char* const kReportHelp =
    "  report RUN_FOLDER [--from A] [--to B] [--values V,...] [--compare RUN2]\n"
    "         --output FILE.html\n"
    "                               one HTML file that needs nothing else: the survey, the\n"
    "                               problems, the statistics of the values (default: the\n"
    "                               standard ones) over fields A .. B, a plot of each, the\n"
    "                               first problem fields' pictures with their rows, and\n"
    "                               with RUN2 (a replay's output, say) what differs\n";

namespace {

// Escapes the whole message here, so callers pass argument text as it came.
int Refused(const std::string& what) {
    std::cerr << "smartcar-records: " << TerminalSafe(what)
              << "\nTry 'smartcar-records --help' for more information.\n";
    return 2;
}

}  // namespace

int ReportCommand(const std::vector<std::string>& args) {
    ReportRequest request;
    std::string output;
    std::vector<std::string> folders;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const bool valued =
            a == "--from" || a == "--to" || a == "--values" || a == "--compare" || a == "--output";
        // Checked once for all options that take a value, so the ++k in the branches below stays
        // within args.
        if (valued && k + 1 == args.size())
            return Refused(a + " needs a value");
        if (a == "--from" || a == "--to") {
            const std::string& text = args[++k];
            std::int32_t n = 0;
            // The whole text must be a number that fits 32 bits: '12x' and '2147483648' are
            // refused, '-5' is accepted.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (error != std::errc() || end != text.data() + text.size())
                return Refused("'" + text + "' is not a field number");
            (a == "--from" ? request.from : request.to) = n;
        } else if (a == "--values") {
            const std::string& list = args[++k];
            // 'speed,sum' has 9 characters: the first pass cuts at 5 and moves to 6, the second
            // finds no comma, cuts at 9 and moves to 10, which ends the loop. Because of the <=, a
            // trailing comma yields an empty name for ParseRunValue to judge.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                const std::string name = list.substr(at, comma - at);
                const std::optional<RunValue> value = ParseRunValue(name);
                if (!value)
                    return Refused("no value is named '" + name + "'");
                request.values.push_back(*value);
                at = comma + 1;
            }
        } else if (a == "--compare") {
            request.compare = args[++k];
            if (request.compare.empty())
                return Refused("--compare needs a RUN_FOLDER");
        } else if (a == "--output") {
            output = args[++k];
        } else if (a.starts_with("--")) {
            return Refused("unknown option '" + a + "'");
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1)
        return Refused("report takes one RUN_FOLDER");
    if (output.empty())
        return Refused("report needs --output FILE.html");
    request.run = folders.front();
    // Compared only when both ends are given; 4 .. 4 is one field and passes.
    if (request.from && request.to && *request.from > *request.to)
        return Refused("the range " + std::to_string(*request.from) + " .. " +
                       std::to_string(*request.to) + " holds no field");
    // The plots are drawn as the window draws them, with no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on its own set-up (no runtime folder, say) are not the report's business.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "smartcar-records: " << text.toStdString() << "\n";
    });
    // QApplication keeps hold of argc and argv, so these must outlive it and are declared before
    // it. Qt is given the program's name alone, none of the command's words.
    int argc = 1;
    char name[] = "smartcar-records";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    try {
        // Comes first so that an output it refuses costs no gathering.
        CheckReportOutput(request, output);
        const ReportData data = GatherReport(request);
        const std::string html = ReportHtml(data);
        WriteWholeFile(output, html);
    } catch (const Error& e) {
        std::cerr << "smartcar-records: " << TerminalSafe(e.what()) << "\n";
        return 2;
    }
    return 0;
}

}  // namespace smartcar

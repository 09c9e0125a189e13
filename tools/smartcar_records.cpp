// smartcar-records: checks recorded runs without the window.
//   smartcar-records decode [--json] FILE...   what the playback step would show per file
//   smartcar-records check [--run RUN_FOLDER] FIRST COUNT
//                                               decodes fields FIRST+1 .. FIRST+COUNT from the
//                                               fixed data folder and lists the failures
//   smartcar-records survey RUN_FOLDER [--json] is the run whole: records, pictures, gaps,
//                                               pairing, failures, speed
//   smartcar-records export RUN_FOLDER --csv|--jsonl [--output FILE [--force]]
//                                               one row per record, values or error
//   smartcar-records stats RUN_FOLDER [--from A --to B] [--json]
//                                               statistics of the values over a range
//   smartcar-records watch RUN_FOLDER [--jsonl]  each record as it lands, as export's rows
//   smartcar-records replay RUN_FOLDER --algorithm PROGRAM [ARG...] --output DIR
//                                               the user's program over the run, as a run
//   smartcar-records report RUN_FOLDER [--from A] [--to B] [--values V,...] [--compare RUN2]
//                           --output FILE.html   the run's survey, problems, statistics,
//                                               plots and problem pictures in one file
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "records/drive_path.h"
#include "records/error.h"
#include "records/field_record.h"
#include "records/integer_text.h"
#include "records/process_start.h"
#include "records/readout_texts.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "replay_command.h"
#include "report_command.h"
#include "runs/record_outcome.h"
#include "runs/run_export.h"
#include "runs/run_folder.h"
#include "runs/run_model.h"
#include "runs/run_stats.h"
#include "runs/run_survey.h"
#include "runs/run_watch.h"
#include "runs/stats_text.h"
#include "runs/survey_report.h"

namespace smartcar {
namespace {

using Outcome = RecordOutcome;

Outcome Decode(FieldDecoder& decoder, const std::string& file, bool throughDrive) {
    Outcome out = DecodeRecordFile(decoder, throughDrive ? ResolveDrivePath(file) : file);
    out.file = file;
    return out;
}

// A record's bytes as the memos show them (each byte the character of the same number).
std::optional<std::string> Shown(const std::optional<std::string>& bytes) {
    if (!bytes)
        return bytes;
    return RecordBytesAsUtf8(*bytes);
}

void PrintJson(const Outcome& o) {
    std::string json = "{\"file\":" + JsonString(o.file);
    auto text = [&](const char* key, const std::optional<std::string>& v) {
        if (v)
            json += std::string(",\"") + key + "\":" + JsonString(*v);
    };
    auto number = [&](const char* key, const std::optional<std::int32_t>& v) {
        if (v)
            json += std::string(",\"") + key + "\":" + std::to_string(*v);
    };
    text("line", Shown(o.line));
    text("speedText", Shown(o.speedText));
    text("rowCountText", Shown(o.rowCountText));
    if (o.rowsInRange)
        json += std::string(",\"rowsInRange\":") + (*o.rowsInRange ? "true" : "false");
    number("speed", o.speed);
    text("centres", o.centres);
    text("pbk", Shown(o.pbk));
    number("sum", o.sum);
    text("widths", o.widths);
    if (!o.error.empty()) {
        json += ",\"error\":{\"stage\":" + JsonString(o.failedStage) +
                ",\"message\":" + JsonString(o.error) + "}";
    }
    std::cout << json << "}\n";
}

void PrintText(const Outcome& o) {
    std::cout << NameText(o.file) << "\n";
    auto line = [](const char* label, const std::string& value) {
        std::cout << "  " << label << ": " << TerminalSafe(value) << "\n";
    };
    auto oneLine = [](std::string s) {
        for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;)
            s.replace(at, 2, " | ");
        return s;
    };
    if (o.line)
        line("line", *Shown(o.line));
    const auto quoted = [](const std::string& text) { return std::string(1, '\'') + text + '\''; };
    if (o.speedText)
        line("speed", quoted(*Shown(o.speedText)));
    if (o.rowCountText)
        line("rows", quoted(*Shown(o.rowCountText)));
    if (o.rowsInRange && !*o.rowsInRange)
        line("rows", "out of range, nothing more is decoded");
    if (o.centres)
        line("centres", *o.centres);
    if (o.pbk)
        line("p/b/k", oneLine(*Shown(o.pbk)));
    if (o.sum)
        line("sum", std::to_string(*o.sum));
    if (o.widths)
        line("widths", *o.widths);
    if (!o.error.empty())
        line("error", o.error + " (in " + o.failedStage + ")");
}

constexpr const char* kHelp =
    "Usage: smartcar-records COMMAND ...\n"
    "Checks and exports the recorded runs of a camera-guided model car without the window.\n"
    "\n"
    "  decode [--json] FILE...      what the playback shows for each record file, or the\n"
    "                               error and the decoding stage that raised it\n"
    "  check [--run RUN_FOLDER] FIRST COUNT\n"
    "                               decodes fields FIRST+1 .. FIRST+COUNT from d:\\data\\\n"
    "                               (drive d: is RUN_FOLDER, else $SMARTCAR_DRIVE_ROOT/d)\n"
    "  survey RUN_FOLDER [--json]   is the run whole: records, pictures, gaps, pairing,\n"
    "                               failures, speed\n"
    "  export RUN_FOLDER --csv|--jsonl [--output FILE [--force]]\n"
    "                               one row per record file: its values or its error;\n"
    "                               FILE - is standard output\n"
    "  stats RUN_FOLDER [--from A] [--to B] [--json]\n"
    "                               count, missing, failing, min, max, mean, sd (n - 1),\n"
    "                               median, 5th and 95th percentile of speed, p, b, k, sum\n"
    "                               and row count over fields A .. B (default: the records'\n"
    "                               first .. last); a value counts wherever its text\n"
    "                               converts, as export writes it\n"
    "  watch RUN_FOLDER [--jsonl]   the records there, then each record as it lands while\n"
    "                               the run is written (its writer done with it and its\n"
    "                               line ended), as export's rows (CSV, or JSON Lines with\n"
    "                               --jsonl); a record written again comes again, one\n"
    "                               deleted comes with status gone; until interrupted\n";
// After the replay command's lines.
constexpr const char* kHelpEnd =
    "\n"
    "  -h, --help                   show this help and exit\n"
    "  -v, --version                show the version and exit\n"
    "\n"
    "Exit status: 0 when everything decoded (survey: the run is whole and clean; stats: the\n"
    "statistics were made; watch: interrupted; replay: every field answered; report: written), 1 "
    "when a\n"
    "record fails, the run is not whole or a field's replay failed, 2 on bad usage, a\n"
    "folder that is not a run or cannot be read, output that cannot be written, or a\n"
    "replay's program that cannot be started.\n";

// A one-line error and the hint, as GNU tools give them.
int Usage(const std::string& what = "wrong usage") {
    std::cerr << "smartcar-records: " << what
              << "\nTry 'smartcar-records --help' for more information.\n";
    return 2;
}

// Standard output is checked as the GNU tools check it: a write that failed ends the
// command with "write error: ..." and exit status 2, at once (a closed pipe with SIGPIPE
// ignored) or at the end (a full disk found by the last flush).
class OutputCheck {
  public:
    // True while standard output takes what is written.
    bool Fine() {
        if (!failed_ && !std::cout) {
            failed_ = true;
            error_ = errno != 0 ? errno : EIO;
        }
        return !failed_;
    }
    // The exit status: `status` when everything written reached the output, else 2.
    int Finish(int status) {
        errno = 0;
        std::cout.flush();
        if (Fine() && std::fflush(stdout) == 0 && !std::ferror(stdout))
            return status;
        if (!failed_)
            error_ = errno != 0 ? errno : EIO;
        std::cerr << "smartcar-records: write error: " << std::strerror(error_) << "\n";
        return 2;
    }

  private:
    bool failed_ = false;
    int error_ = 0;
};

// The run a command was given, or the message and exit status 2 when it is not one; a run
// found in the folder's d/ is read and said so.
std::optional<std::string> RunOf(const std::string& folder) {
    const RunLocation location = LocateRun(folder);
    const std::string problem = RunLocationProblem(location, folder);
    if (!problem.empty()) {
        std::cerr << "smartcar-records: " << problem << "\n";
        return std::nullopt;
    }
    if (location.state == RunLocation::State::RunInside)
        std::cerr << "smartcar-records: reading the run in " << NameText(location.path) << "\n";
    return location.path;
}

// Standard output or a file; an existing file is replaced only with --force, and what
// must never be replaced (the run's own files, devices, folders) never is. Exit 0 when
// written, 2 when not.
int ExportCommand(const std::vector<std::string>& args) {
    std::optional<ExportFormat> format;
    std::string folder, output;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--csv" || a == "--jsonl") {
            if (format)
                return Usage();
            format = a == "--csv" ? ExportFormat::Csv : ExportFormat::JsonLines;
        } else if (a == "--output" && i + 1 < args.size() && output.empty()) {
            output = args[++i];
        } else if (a == "--force") {
            force = true;
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            folder = a;
        } else {
            return Usage();
        }
    }
    if (!format || folder.empty())
        return Usage();
    const std::optional<std::string> run = RunOf(folder);
    if (!run)
        return 2;
    OutputCheck check;
    try {
        if (output.empty() || output == "-") {
            ExportRun(*run, *format, std::cout);
            return check.Finish(0);
        }
        ExportRunToFile(*run, *format, output, force);
    } catch (const Error& error) {
        std::cerr << "smartcar-records: " << TerminalSafe(error.what()) << "\n";
        return 2;
    }
    return 0;
}

// The survey of the run a folder names (filling a model if given), or none when the folder
// holds no run or cannot be surveyed: said on standard error.
std::optional<RunSurvey> SurveyOf(const std::string& folder, RunModel* model = nullptr,
                                  std::optional<SurveyPart> part = std::nullopt) {
    const std::optional<std::string> run = RunOf(folder);
    if (!run)
        return std::nullopt;
    try {
        return SurveyRun(*run, nullptr, model, part);
    } catch (const Error& error) {
        std::cerr << "smartcar-records: " << TerminalSafe(error.what()) << "\n";
        return std::nullopt;
    }
}

// Exit 0 when the run is whole and clean, 1 when anything is missing or fails, 2 when the
// folder cannot be surveyed.
int SurveyCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> folders;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1)
        return Usage();
    const std::optional<RunSurvey> survey = SurveyOf(folders[0]);
    if (!survey)
        return 2;
    OutputCheck check;
    std::cout << (json ? SurveyJson(*survey) + "\n"
                       : TerminalSafe(SurveyText(*survey, ReportLanguage::English)));
    return check.Finish(survey->WholeAndClean() ? 0 : 1);
}

int DecodeCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty())
        return Usage();
    FieldDecoder decoder;
    OutputCheck check;
    bool allDecoded = true;
    for (const auto& file : files) {
        const Outcome o = Decode(decoder, file, false);
        allDecoded = allDecoded && o.error.empty();
        json ? PrintJson(o) : PrintText(o);
        if (!check.Fine())
            break;
    }
    return check.Finish(allDecoded ? 0 : 1);
}

int CheckCommand(const std::vector<std::string>& args) {
    std::vector<std::string> numbers;
    std::string run;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--run" && i + 1 < args.size() && run.empty()) {
            run = args[++i];
        } else {
            numbers.push_back(args[i]);
        }
    }
    if (numbers.size() != 2)
        return Usage();
    std::int32_t first = 0;
    std::int32_t count = 0;
    try {
        first = ParseIntegerText(numbers[0]);
        count = ParseIntegerText(numbers[1]);
    } catch (const Error& error) {
        std::cerr << "smartcar-records: " << TerminalSafe(error.what()) << "\n";
        return 2;
    }
    if (count < 0)
        return Usage();
    if (!run.empty()) {
        const std::optional<std::string> folder = RunOf(run);
        if (!folder)
            return 2;
        SetDriveFolder('d', *folder);
    }
    FieldDecoder decoder;
    OutputCheck check;
    long failed = 0;
    long outOfRange = 0;
    for (std::int64_t n = std::int64_t{first} + 1; n <= std::int64_t{first} + count; ++n) {
        const std::string name = BuildRecordFileName(static_cast<std::int32_t>(n));
        const Outcome o = Decode(decoder, name, true);
        if (!o.error.empty()) {
            ++failed;
            std::cout << name << ": " << TerminalSafe(o.error) << "\n";
            if (!check.Fine())
                return check.Finish(1);
        } else if (o.rowsInRange && !*o.rowsInRange) {
            ++outOfRange;
        }
    }
    std::cout << count << " fields checked: " << (count - failed) << " decoded (" << outOfRange
              << " with the row count out of range), " << failed << " failed\n";
    return check.Finish(failed == 0 ? 0 : 1);
}

// Exit 0 with the statistics, 2 on bad usage or a folder that cannot be surveyed.
int StatsCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> folders;
    std::optional<std::int32_t> from, to;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--json") {
            json = true;
        } else if (a == "--from" || a == "--to") {
            if (k + 1 == args.size())
                return Usage(a + " needs a field number");
            std::int32_t n = 0;
            const std::string& text = args[++k];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (error == std::errc::invalid_argument || end != text.data() + text.size())
                return Usage("'" + TerminalSafe(text) + "' is not a field number");
            if (error == std::errc::result_out_of_range)
                return Usage("'" + TerminalSafe(text) +
                             "' is out of range: field numbers are -2147483648 .. 2147483647");
            (a == "--from" ? from : to) = n;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1)
        return Usage();
    RunModel model;
    // A range given is read alone (with what its values reach back to), so that its cost
    // follows the range, not the run.
    std::optional<SurveyPart> part;
    if (from || to) {
        std::size_t reach = 0;
        for (const RunValue& v : StandardValues())
            reach = std::max(reach, v.Reach());
        part = SurveyPart{{from.value_or(INT32_MIN), to.value_or(INT32_MAX)}, reach};
    }
    const std::optional<RunSurvey> survey = SurveyOf(folders[0], &model, part);
    if (!survey)
        return 2;
    NumberRange range{0, -1};
    if (!survey->records.empty())
        range = {survey->records.front(), survey->records.back()};
    if (survey->records.empty() && (!from || !to)) {
        std::cerr << "smartcar-records: the run holds no record, so it has no range to take "
                     "statistics of (give both --from and --to for one)\n";
        return 2;
    }
    range.first = from.value_or(range.first);
    range.last = to.value_or(range.last);
    if (range.last < range.first)
        return Usage("the range " + std::to_string(range.first) + " .. " +
                     std::to_string(range.last) + " holds no field");
    const std::vector<ValueStats> stats = RunStatistics(model, range, StandardValues());
    OutputCheck check;
    std::cout << (json ? StatsJson(stats, range) + "\n" : StatsText(stats, range, false));
    return check.Finish(0);
}

// Exit 0 when interrupted (Ctrl+C, SIGTERM), 2 on bad usage, a folder that is not a run or
// output that cannot be written.
int WatchCommand(const std::vector<std::string>& args) {
    ExportFormat format = ExportFormat::Csv;
    std::vector<std::string> folders;
    for (const auto& a : args) {
        if (a == "--jsonl") {
            format = ExportFormat::JsonLines;
        } else if (a == "--csv") {
            format = ExportFormat::Csv;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1)
        return Usage();
    const std::optional<std::string> folder = RunOf(folders[0]);
    if (!folder)
        return 2;
    // The signals that end the watch are taken by this thread alone, waiting for them; the
    // watcher's thread, started after, inherits them blocked. SIGUSR1: the output failed.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    OutputCheck check;
    ExportHeader(std::cout, format);
    std::cout.flush();
    if (!check.Fine())
        return check.Finish(0);
    WatchOptions options;
    options.existing = true;
    std::atomic<bool> failed{false};
    {
        RunWatcher watcher(
            *folder, options,
            [&](const Landing& landing) {
                if (landing.picture || failed)
                    return;
                errno = 0;
                if (landing.gone) {
                    ExportGoneRow(std::cout, format, landing.field);
                } else {
                    ExportRow(std::cout, format, landing.field, landing.outcome, *landing.decoder);
                }
                std::cout.flush();
                if (!check.Fine()) {
                    failed = true;
                    ::kill(::getpid(), SIGUSR1);
                }
            },
            [](WatchNews news) {
                switch (news) {
                    case WatchNews::Notices:
                        break;
                    case WatchNews::Polling:
                        std::cerr << "smartcar-records: this file system sends no change notices; "
                                     "the run's folders are listed every half second\n";
                        break;
                    case WatchNews::Gone:
                        std::cerr << "smartcar-records: the run folder is gone (deleted, moved or "
                                     "unmounted); waiting for it to come back\n";
                        break;
                    case WatchNews::Back:
                        std::cerr << "smartcar-records: the run folder is back\n";
                        break;
                }
            });
        int signal = 0;
        sigwait(&ending, &signal);
    }
    return check.Finish(0);
}

}  // namespace
}  // namespace smartcar

int main(int argc, char** argv) {
    smartcar::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return smartcar::Usage("a command is needed");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << smartcar::kHelp << smartcar::kReplayHelp << smartcar::kReportHelp
                  << smartcar::kHelpEnd;
        return 0;
    }
    if (args[0] == "--version" || args[0] == "-v") {
        std::cout << "smartcar-records " SMARTCAR_VERSION "\n";
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "decode")
        return smartcar::DecodeCommand(rest);
    if (args[0] == "check")
        return smartcar::CheckCommand(rest);
    if (args[0] == "survey")
        return smartcar::SurveyCommand(rest);
    if (args[0] == "export")
        return smartcar::ExportCommand(rest);
    if (args[0] == "stats")
        return smartcar::StatsCommand(rest);
    if (args[0] == "watch")
        return smartcar::WatchCommand(rest);
    if (args[0] == "replay")
        return smartcar::ReplayCommand(rest);
    if (args[0] == "report")
        return smartcar::ReportCommand(rest);
    return smartcar::Usage("unknown command '" + smartcar::TerminalSafe(args[0]) + "'");
}

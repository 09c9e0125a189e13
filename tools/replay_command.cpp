/*
 * Turns the words after the replay command into ReplayOptions, calls ReplayRun with them and
 * reports how it ended. Parsing returns 2 at the first fault, before any thread exists. Then the
 * ending signals are blocked, one thread waits for them and, on a terminal, another prints
 * progress; both share the ReplayControl and an end flag with the calling thread. Both are joined
 * before the failures and the closing line are printed.
 */
#include "replay_command.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <thread>

#include "records/error.h"
#include "records/text_escapes.h"
#include "replay/replay_run.h"

namespace smartcar {

const char* const kReplayHelp =
    "  replay RUN_FOLDER --algorithm PROGRAM [ARG...] --output DIR [--jobs N]\n"
    "         [--timeout SECONDS] [--force]\n"
    "                               runs PROGRAM (N copies, default one a core) over every\n"
    "                               field with a record or a picture and writes DIR as a\n"
    "                               run of its own: its answers as DIR/data/NNNN.txt, the\n"
    "                               pictures linked into DIR/image/, what made it and what\n"
    "                               failed in DIR/smartcar-replay.json. One request a line\n"
    "                               on PROGRAM's standard input, {\"field\": 17, \"picture\":\n"
    "                               PATH or null, \"record\": PATH or null}; one answer a\n"
    "                               line on its standard output, the record line it\n"
    "                               computes or \"error: MESSAGE\". A field fails when the\n"
    "                               program exits, answers nothing within SECONDS (default\n"
    "                               10), more than one line or more than 64 KiB, or a line\n"
    "                               that is not a record. ARGs end at the next of replay's\n"
    "                               own options or at --. DIR may not be inside the run,\n"
    "                               nor hold anything unless --force is given (what an\n"
    "                               earlier replay wrote there is then removed)\n";

namespace {

// Prints the message as it stands, so a caller that quotes an argument passes it through
// TerminalSafe first.
int ReplayUsage(const std::string& what) {
    std::cerr << "smartcar-records: " << what
              << "\nTry 'smartcar-records --help' for more information.\n";
    return 2;
}

// Tells where the program's own arguments stop. It must name each option ReplayCommand parses: one
// left out would be handed to the program when it follows --algorithm.
bool IsOwnOption(const std::string& a) {
    return a == "--algorithm" || a == "--output" || a == "--jobs" || a == "--timeout" ||
           a == "--force";
}

}  // namespace

int ReplayCommand(const std::vector<std::string>& args) {
    ReplayOptions options;
    bool haveProgram = false;
    bool haveOutput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i on to the option's value, so the loop does not read it again as a word of its
        // own. Null means the option was the last word.
        const auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size())
                return nullptr;
            (void)what;
            return &args[++i];
        };
        if (a == "--algorithm") {
            const std::string* program = value("--algorithm");
            if (!program || program->empty())
                return ReplayUsage("--algorithm needs a program");
            options.command.program = *program;
            haveProgram = true;
            // With '--algorithm prog -x 3 --jobs 2' the program gets -x and 3, and --jobs is left
            // for the outer loop. A -- is consumed and not passed on, so in 'prog -x -- run' the
            // word run becomes the source.
            while (i + 1 < args.size() && !IsOwnOption(args[i + 1])) {
                if (args[i + 1] == "--") {
                    ++i;
                    break;
                }
                options.command.arguments.push_back(args[++i]);
            }
        } else if (a == "--output") {
            const std::string* output = value("--output");
            if (!output || output->empty())
                return ReplayUsage("--output needs a folder");
            options.output = *output;
            haveOutput = true;
        } else if (a == "--jobs") {
            const std::string* text = value("--jobs");
            // from_chars leaves this 0 when the text is no number or too large for an int, so the
            // lower bound refuses both; comparing the end pointer refuses trailing text such as
            // '4x'.
            int jobs = 0;
            if (!text ||
                std::from_chars(text->data(), text->data() + text->size(), jobs).ptr !=
                    text->data() + text->size() ||
                jobs < 1 || jobs > 256)
                return ReplayUsage("--jobs needs a number of copies from 1 to 256");
            options.jobs = jobs;
        } else if (a == "--timeout") {
            const std::string* text = value("--timeout");
            // The test is written !(seconds > 0) so that 'nan', which from_chars accepts, is
            // refused too; 'inf' fails the upper bound.
            double seconds = 0;
            if (!text ||
                std::from_chars(text->data(), text->data() + text->size(), seconds).ptr !=
                    text->data() + text->size() ||
                !(seconds > 0) || seconds > 86400)
                return ReplayUsage("--timeout needs seconds above 0 (at most a day)");
            // Rounds to whole milliseconds: 1.5 gives 1500, while 0.0004 rounds to 0 and is raised
            // to 1, so an accepted timeout never becomes zero.
            options.timeout = std::chrono::milliseconds(std::llround(seconds * 1000));
            if (options.timeout.count() == 0)
                options.timeout = std::chrono::milliseconds(1);
        } else if (a == "--force") {
            options.replace = true;
        } else if (!a.empty() && a[0] == '-' && options.source.empty() && a != "-") {
            return ReplayUsage("unknown option '" + TerminalSafe(a) + "'");
        } else if (options.source.empty()) {
            options.source = a;
        } else {
            return ReplayUsage("one run folder only ('" + TerminalSafe(a) + "')");
        }
    }
    if (options.source.empty())
        return ReplayUsage("replay needs a run folder");
    if (!haveProgram)
        return ReplayUsage("replay needs --algorithm PROGRAM");
    if (!haveOutput)
        return ReplayUsage("replay needs --output DIR");

    // Ctrl+C and SIGTERM cancel: the copies are ended and what was replayed is described.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, signal);
    // Must come before the threads start: they inherit this mask, and a signal left unblocked in
    // one of them could end the process instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    ReplayControl control;
    // Ends the progress loop, and tells the signal thread that the SIGTERM waking it is finish's
    // own and not a request to cancel.
    std::atomic<bool> over{false};
    std::thread signals([&] {
        int signal = 0;
        sigwait(&ending, &signal);
        if (!over)
            control.Cancel();
    });
    const bool terminal = ::isatty(2);
    std::thread progress;
    if (terminal) {
        progress = std::thread([&] {
            while (!over) {
                std::cerr << "\r" << control.done << "/" << control.total << " fields"
                          << std::flush;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            std::cerr << "\r\033[K" << std::flush;
        });
    }
    // Needed on both ways out of ReplayRun, as destroying a thread that is still joinable
    // terminates the process. The flag is set first, or the signal thread would take the SIGTERM
    // for a cancel. If a real signal has already ended that thread, this one stays pending behind
    // the mask.
    const auto finish = [&] {
        over = true;
        ::kill(::getpid(), SIGTERM);  // ends the signal thread's wait
        signals.join();
        if (progress.joinable())
            progress.join();
    };
    ReplayResult result;
    try {
        result = ReplayRun(options, &control);
    } catch (const std::exception& error) {
        finish();
        std::cerr << "smartcar-records: " << TerminalSafe(error.what()) << "\n";
        return 2;
    }
    finish();
    for (const ReplayFailure& f : result.failures)
        std::cerr << "smartcar-records: field " << f.field << ": " << TerminalSafe(f.reason)
                  << "\n";
    for (const ReplayFailure& f : result.undecodable)
        std::cerr << "smartcar-records: field " << f.field
                  << ": answered a line the playback cannot decode (" << TerminalSafe(f.reason)
                  << ")\n";
    // With 8 answered and 2 failed of 12 fields this says 10 of 12; undecodable answers are named
    // apart and not added.
    std::cout << "replayed " << result.answered + result.failures.size() << " of " << result.fields
              << " fields into " << NameText(result.output) << ": " << result.answered
              << " answered, " << result.failures.size() << " failed"
              << (result.undecodable.empty()
                      ? std::string()
                      : ", " + std::to_string(result.undecodable.size()) + " undecodable")
              << (result.cancelled ? ", cancelled" : "") << "\n";
    // Undecodable answers leave the exit status alone: a failure or a cancel gives 1.
    return result.failures.empty() && !result.cancelled ? 0 : 1;
}

}  // namespace smartcar

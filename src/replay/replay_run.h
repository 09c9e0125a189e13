#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "algorithm_process.h"

namespace smartcar {

struct ReplayOptions {
    std::string source;  // the run folder replayed (as the user named it)
    AlgorithmCommand command;
    std::string output;  // the replay's own run folder
    int jobs = 0;        // copies of the program at once; 0: one a core
    std::chrono::milliseconds timeout{10000};
    bool replace = false;  // write into a non-empty folder (what a replay wrote there goes)
};

struct ReplayControl {
    // Stops the replay early, from any thread but a signal handler's.
    void Cancel() {
        {
            const std::lock_guard hold(lock);
            cancel = true;
        }
        wake.notify_all();
    }
    std::atomic<bool> cancel{false};    // set by Cancel
    std::atomic<std::size_t> done{0};   // fields answered or failed so far
    std::atomic<std::size_t> total{0};  // fields to replay, once listed
    std::mutex lock;
    std::condition_variable wake;  // a cancel, or the replay's own end
};

struct ReplayFailure {
    std::int32_t field = 0;
    std::string reason;
};

struct ReplayResult {
    std::string output;  // the replay's run folder, absolute
    std::size_t fields = 0;
    std::size_t answered = 0;
    std::vector<ReplayFailure> failures;  // in field order
    // Answered lines the playback cannot decode (the record is written as answered: it is
    // what the car would have logged), with the stage's reason; in field order.
    std::vector<ReplayFailure> undecodable;
    bool cancelled = false;
    int starts = 0;  // the program's starts, restarts included
};

// One request line of the protocol: the field and its files by their names in the run
// folder (the copies run there: "data/0017.txt"), null where the run has none, and the
// protocol's version.
std::string ReplayRequest(std::int32_t field, const std::optional<std::string>& picture,
                          const std::optional<std::string>& record);

// Replays a run: every field that has a record or a picture is sent to one of the
// program's copies; each answer that is a record line is written as the field's record
// in the output run, with the recorded file's line end, and each picture is linked (or
// copied) beside it; smartcar-replay.json there says what made it, what it wrote, what
// failed and which answers do not decode, and stderr/NNNN.txt keeps what the program wrote
// on its standard error for a field. A record or picture that is not a regular file inside
// the run fails its field unasked.
// Throws Error when the replay cannot start (no run, a refused output folder, a program
// that cannot be started) or cannot write; a field that fails is in the result.
ReplayResult ReplayRun(const ReplayOptions& options, ReplayControl* control = nullptr);

}  // namespace smartcar

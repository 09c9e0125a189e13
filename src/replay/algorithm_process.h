#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace smartcar {

// The user's program to replay with: its path (searched on PATH when it has no slash, as a
// shell does) and its arguments, passed as they are, never through a shell.
struct AlgorithmCommand {
    std::string program;
    std::vector<std::string> arguments;
    // Added to the copies' nice value: a window replaying keeps the processor for itself
    // first.
    int niceness = 0;
    // The folder the copies start in (the run replayed, so that the requests can name its
    // files relative to it whatever bytes its own name holds); empty: this process's.
    std::string folder;
};

// What one request got back.
struct AlgorithmAnswer {
    enum class Kind {
        Line,    // the record line it computed (without its line end)
        Error,   // it answered "error: MESSAGE"; text holds MESSAGE
        Failed,  // it exited, hung, answered too much or garbage; text says which
    };
    Kind kind = Kind::Failed;
    std::string text;
    std::string errorOutput;  // what it wrote on its standard error meanwhile
    bool named = false;       // the answer named its field ("field 17: "), so it is checked
    // It answered more than it was asked or named another field: the answers it gave before
    // that named no field may each belong to the field before.
    bool outOfStep = false;
};

// One running copy of the user's program, spoken to one request line at a time. A copy
// that failed a request (ended, hung, lost the line order) is ended and started again for
// the next one. The copy runs in a process group of its own, ended with it. The kernel
// kills it when the thread that started it ends (the parent-death signal follows the
// thread): a replay's copies are started by the replay's own threads, which end only after
// its copies have, and all of them when this process dies. What a copy leaves behind after
// leaving its group (a daemon of its own, say) is found by the mark in its environment once
// the copy ends, and ended too (EndLeftBehind), so no copy's offspring outlives it.
class AlgorithmProcess {
  public:
    // The longest answer line taken; longer ones fail the request.
    static constexpr std::size_t kLongestAnswer = 64 * 1024;
    // What is kept of the standard error a request, the rest said to be cut.
    static constexpr std::size_t kLongestErrorOutput = 64 * 1024;

    // Starts the program; throws Error ("Cannot start …: reason") when it cannot.
    AlgorithmProcess(AlgorithmCommand command, std::chrono::milliseconds timeout);
    ~AlgorithmProcess();
    AlgorithmProcess(const AlgorithmProcess&) = delete;
    AlgorithmProcess& operator=(const AlgorithmProcess&) = delete;

    // Sends the request line (a line end is added) and waits for one answer line. A copy
    // that ended or had to be ended is started again first; throws Error only when that
    // start fails.
    // An answer may name its field ("field 17: LINE"); one that names another is a
    // failure of this request.
    AlgorithmAnswer Ask(const std::string& request, std::int32_t field);
    // Ends the copy now (from any thread): its current request fails as ended.
    void Kill();
    // False when the copy wrote anything after its last answer: that answer may not have
    // been its last word for its field. The copy is then ended (the line order is lost).
    bool Quiet();
    // Ends the copy as a replay ends: its input closed, it is given the timeout to end by
    // itself, and false when it wrote anything more meanwhile: it answered more lines than
    // it was asked for, so its answers that named no field since its last start cannot be
    // told apart.
    bool Finish();
    // The replay protocol's version, sent in every request.
    static constexpr int kProtocol = 2;
    // How many times the program was started, the first included.
    int Starts() const { return starts_; }

  private:
    void Start();
    void End();
    AlgorithmAnswer Failure(std::string reason);
    // Reads the copy's output until a whole line, the deadline or its end; false with the
    // reason when there is no answer line.
    bool ReadLine(std::string& line, std::string& reason,
                  std::chrono::steady_clock::time_point deadline);
    void TakeErrorOutput();
    std::string ExitReason();

    AlgorithmCommand command_;
    std::chrono::milliseconds timeout_;
    // Reaping and signalling happen under this lock, and a copy is signalled only while it
    // is not reaped: its number cannot belong to another process then.
    std::mutex processLock_;
    std::atomic<pid_t> pid_ = -1;
    bool exited_ = false;  // seen ended (not reaped: End reaps)
    UniqueFd input_;       // its standard input
    UniqueFd output_;      // its standard output
    UniqueFd errors_;      // its standard error
    UniqueFd exitNotice_;  // readable once it has ended (a pidfd), where the system has them
    // Written by Kill, polled by a request that waits: a cancel ends the wait at once, also
    // when what the copy left behind still holds its output open.
    UniqueFd wakeRead_, wakeWrite_;
    std::string pending_;  // output read past the last answer line
    std::string errorOutput_;
    bool errorCut_ = false;
    int starts_ = 0;
    int exitStatus_ = -1;
};

}  // namespace smartcar

namespace smartcar {

// What one answer line (its line end taken off) says for the field asked: the record line
// or the program's error, the name "field N: " taken off where it is given; Failed with the
// reason when it names another field or holds control bytes.
AlgorithmAnswer ReadAnswer(std::string line, std::int32_t field);

// Makes this process the reaper of what its copies leave behind when they end (the
// kernel's child subreaper), so that such a process can be found and ended. Once, for the
// whole process.
void AdoptLeftBehind();

}  // namespace smartcar

#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace smartcar {

// The user's program to replay with: its path (searched on PATH when it has no slash, as a
// shell does) and its arguments, passed as they are, never through a shell.
struct AlgorithmCommand {
    std::string program;
    std::vector<std::string> arguments;
    // Added to the copies' nice value: a window replaying keeps the processor for itself
    // first.
    int niceness = 0;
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
};

// One running copy of the user's program, spoken to one request line at a time. A copy
// that failed a request (ended, hung, lost the line order) is ended and started again for
// the next one. The copy runs in a process group of its own, ended with it; it is killed
// also when this process dies (the kernel's parent-death signal), so no copy outlives the
// replay that started it.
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
    AlgorithmAnswer Ask(const std::string& request);
    // Ends the copy now (from any thread): its current request fails as ended.
    void Kill();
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
    std::atomic<pid_t> pid_ = -1;
    int input_ = -1;       // its standard input
    int output_ = -1;      // its standard output
    int errors_ = -1;      // its standard error
    std::string pending_;  // output read past the last answer line
    std::string errorOutput_;
    bool errorCut_ = false;
    int starts_ = 0;
    int exitStatus_ = -1;
};

}  // namespace smartcar

#include "algorithm_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "records/error.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

std::string SecondsText(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// The first byte a record line may not hold: the line ends, NULs and other controls.
std::optional<unsigned char> ControlByte(const std::string& line) {
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7f)
            return b;
    }
    return std::nullopt;
}

}  // namespace

AlgorithmProcess::AlgorithmProcess(AlgorithmCommand command, std::chrono::milliseconds timeout)
    : command_(std::move(command)), timeout_(timeout) {
    Start();
}

AlgorithmProcess::~AlgorithmProcess() {
    End();
}

void AlgorithmProcess::Start() {
    int in[2], out[2], err[2], exec[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        throw Error("Cannot start \"" + TerminalSafe(command_.program) +
                    "\": " + std::strerror(errno));
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(exec, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                ::close(fd);
        throw Error("Cannot start \"" + TerminalSafe(command_.program) + "\": " + std::strerror(e));
    }
    // Everything the child needs, made before it starts: it shares this memory and may
    // only make system calls.
    std::vector<char*> argv;
    argv.push_back(command_.program.data());
    for (std::string& a : command_.arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const int niceness = command_.niceness;
    // vfork, not fork: a fork would mark every page of this process copy-on-write, and a
    // window that forks pays a fault for each page it writes next (a paint: hundreds).
    const pid_t pid = ::vfork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        if (niceness != 0 && ::nice(niceness) == -1) {
            // Left at the replay's own priority: it still runs.
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execvp(argv[0], argv.data());
        // Through a pipe, not memory: a sanitizer's vfork may be a fork.
        const int e = errno;
        [[maybe_unused]] const auto written = ::write(exec[1], &e, sizeof e);
        ::_exit(127);
    }
    const int forkError = errno;
    for (int fd : {in[0], out[1], err[1], exec[1]})
        ::close(fd);
    int execError = 0;
    if (pid > 0) {
        ssize_t got;
        do
            got = ::read(exec[0], &execError, sizeof execError);
        while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof execError))
            execError = 0;
    }
    ::close(exec[0]);
    if (pid < 0 || execError != 0) {
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        for (int fd : {in[1], out[0], err[0]})
            ::close(fd);
        throw Error("Cannot start \"" + TerminalSafe(command_.program) +
                    "\": " + std::strerror(pid < 0 ? forkError : execError));
    }
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
    for (int fd : {input_, output_, errors_})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    pending_.clear();
    exitStatus_ = -1;
    pid_ = pid;
    ++starts_;
}

void AlgorithmProcess::End() {
    const pid_t pid = pid_.exchange(-1);
    CloseFd(input_);
    CloseFd(output_);
    CloseFd(errors_);
    if (pid > 0) {
        // What the program started goes with it, also after it ended by itself.
        ::kill(-pid, SIGKILL);
        if (exitStatus_ < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    pending_.clear();
}

void AlgorithmProcess::Kill() {
    const pid_t pid = pid_.load();
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
}

AlgorithmAnswer AlgorithmProcess::Failure(std::string reason) {
    TakeErrorOutput();
    AlgorithmAnswer answer{AlgorithmAnswer::Kind::Failed, std::move(reason), errorOutput_};
    End();
    return answer;
}

void AlgorithmProcess::TakeErrorOutput() {
    if (errors_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errors_, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                CloseFd(errors_);
            return;
        }
        const std::size_t room =
            kLongestErrorOutput - std::min(kLongestErrorOutput, errorOutput_.size());
        errorOutput_.append(buffer, std::min(room, static_cast<std::size_t>(got)));
        if (static_cast<std::size_t>(got) > room && !errorCut_) {
            errorCut_ = true;
            errorOutput_ += "\n[standard error cut at 64 KiB]\n";
        }
    }
}

std::string AlgorithmProcess::ExitReason() {
    const pid_t pid = pid_.load();
    // It closed its output; give it a moment to end by itself, so its status says why.
    int status = 0;
    for (int i = 0; i < 20 && pid > 0; ++i) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exitStatus_ = status;
            if (WIFSIGNALED(status)) {
                const char* what = ::sigdescr_np(WTERMSIG(status));
                return "the program was ended by signal " + std::to_string(WTERMSIG(status)) +
                       " (" + (what != nullptr ? what : "unknown") + ")";
            }
            return "the program ended (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "the program closed its standard output";
}

bool AlgorithmProcess::ReadLine(std::string& line, std::string& reason,
                                Clock::time_point deadline) {
    char buffer[16384];
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            if (end > kLongestAnswer) {
                reason = "an answer line longer than 64 KiB";
                return false;
            }
            line.assign(pending_, 0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (pending_.size() > kLongestAnswer) {
            reason = "an answer line longer than 64 KiB";
            return false;
        }
        pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
        const int ready = ::poll(fds, errors_ >= 0 ? 2 : 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            reason = "no answer within " + SecondsText(timeout_);
            return false;
        }
        if (errors_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP)))
            TakeErrorOutput();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got > 0) {
                pending_.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                reason =
                    pending_.empty() ? ExitReason() : ExitReason() + " in the middle of its answer";
                return false;
            } else if (errno != EAGAIN && errno != EINTR) {
                reason = std::string("cannot read the program's answer: ") + std::strerror(errno);
                return false;
            }
        }
    }
}

AlgorithmAnswer AlgorithmProcess::Ask(const std::string& request) {
    if (pid_.load() <= 0)
        Start();
    errorOutput_.clear();
    errorCut_ = false;
    const Clock::time_point deadline = Clock::now() + timeout_;
    const std::string sent = request + "\n";
    std::size_t done = 0;
    while (done < sent.size()) {
        const ssize_t wrote = ::write(input_, sent.data() + done, sent.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            // Its input is full: it is not reading. Keep its other pipes moving meanwhile.
            pollfd fds[2] = {{input_, POLLOUT, 0}, {errors_, POLLIN, 0}};
            const int ready = ::poll(fds, errors_ >= 0 ? 2 : 1, MillisecondsUntil(deadline));
            if (ready == 0)
                return Failure("the program took no request within " + SecondsText(timeout_));
            if (ready > 0 && errors_ >= 0 && (fds[1].revents & POLLIN))
                TakeErrorOutput();
            continue;
        }
        // EPIPE: it is gone.
        return Failure(ExitReason());
    }
    std::string line, reason;
    if (!ReadLine(line, reason, deadline))
        return Failure(reason);
    // More output already there: it answered more than once, and every answer after this
    // one would be taken for the wrong field.
    pollfd more{output_, POLLIN, 0};
    if (!pending_.empty() || (::poll(&more, 1, 0) > 0 && (more.revents & POLLIN)))
        return Failure("the program answered more than one line");
    if (const auto control = ControlByte(line)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", *control);
        return Failure(std::string("the answer holds the control byte ") + hex +
                       ", not a record line");
    }
    TakeErrorOutput();
    if (line.rfind("error:", 0) == 0) {
        std::string message = line.substr(6);
        if (!message.empty() && message.front() == ' ')
            message.erase(0, 1);
        return {AlgorithmAnswer::Kind::Error, message, errorOutput_};
    }
    return {AlgorithmAnswer::Kind::Line, line, errorOutput_};
}

}  // namespace smartcar

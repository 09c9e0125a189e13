#include "algorithm_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "records/error.h"
#include "records/text_escapes.h"

namespace smartcar {

namespace {

using Clock = std::chrono::steady_clock;

// An answer that names its field: "field 17: " and the answer. The field and the length of
// the name; nothing when the line does not start so (a record line starts with a space or
// a digit).
std::optional<std::pair<std::int64_t, std::size_t>> NamedField(const std::string& line) {
    static constexpr std::string_view kStart = "field ";
    if (line.compare(0, kStart.size(), kStart) != 0)
        return std::nullopt;
    std::size_t at = kStart.size();
    const bool negative = at < line.size() && line[at] == '-';
    if (negative)
        ++at;
    std::int64_t number = 0;
    const std::size_t digits = at;
    while (at < line.size() && at - digits < 11 && line[at] >= '0' && line[at] <= '9')
        number = number * 10 + (line[at++] - '0');
    if (at == digits || line.compare(at, 2, ": ") != 0)
        return std::nullopt;
    // The number as the field's own is written, one way only: no leading zeros, no "-0".
    if (line[digits] == '0' && (at - digits > 1 || negative))
        return std::nullopt;
    return std::pair(negative ? -number : number, at + 2);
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

// The copies alive, by number, and the mark every copy's environment carries: what is
// left behind by a copy is told from anything else this process started by that mark.
std::mutex g_copiesLock;
std::set<pid_t> g_copies;

std::string LeftBehindMark() {
    return "SMARTCAR_REPLAY_OF=" + std::to_string(::getpid());
}

bool CarriesMark(pid_t pid, const std::string& mark) {
    const UniqueFd fd(
        ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Open())
        return false;
    std::string environment;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd.Get(), buffer, sizeof buffer)) > 0;) {
        environment.append(buffer, static_cast<std::size_t>(got));
        if (environment.size() > (1u << 20))
            break;
    }
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        if (environment.compare(at, end - at, mark) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// This process's children, from every thread's list (a child belongs to the thread that
// started it; one adopted, to the first).
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end;
         !error && task != end; task.increment(error)) {
        const UniqueFd fd(::open((task->path() / "children").c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.Open())
            continue;
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd.Get(), buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < text.size();) {
            char* stop = nullptr;
            const long pid = std::strtol(text.c_str() + at, &stop, 10);
            if (stop == text.c_str() + at)
                break;
            if (pid > 0)
                children.push_back(static_cast<pid_t>(pid));
            at = static_cast<std::size_t>(stop - text.c_str());
        }
    }
    return children;
}

bool g_adopting = false;

// Ends and reaps what the copies left behind and this process adopted: children that carry
// a copy's mark and are not a copy. They are unreaped children of ours while we look, so
// their numbers are theirs; what they leave in turn is adopted too, and ended next round.
void EndLeftBehind() {
    if (!g_adopting)
        return;
    const std::string mark = LeftBehindMark();
    // Round after round while they make more (a chain of daemons), within a bound of time.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        std::vector<pid_t> found;
        {
            const std::lock_guard lock(g_copiesLock);
            for (const pid_t child : Children())
                if (!g_copies.count(child) && CarriesMark(child, mark))
                    found.push_back(child);
        }
        if (found.empty())
            return;
        for (const pid_t child : found) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
}

}  // namespace

void AdoptLeftBehind() {
    static std::once_flag once;
    std::call_once(once, [] { g_adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; });
}

AlgorithmProcess::AlgorithmProcess(AlgorithmCommand command, std::chrono::milliseconds timeout)
    : command_(std::move(command)), timeout_(timeout) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error("Cannot start \"" + TerminalSafe(command_.program) +
                    "\": " + std::strerror(errno));
    wakeRead_.Reset(wake[0]);
    wakeWrite_.Reset(wake[1]);
    Start();
}

AlgorithmProcess::~AlgorithmProcess() {
    End();
}

void AlgorithmProcess::Start() {
    const auto cannot = [this](int error) {
        return Error("Cannot start \"" + TerminalSafe(command_.program) +
                     "\": " + std::strerror(error));
    };
    UniqueFd in[2], out[2], err[2], exec[2];
    for (UniqueFd* ends : {in, out, err, exec}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw cannot(errno);
        // Above the standard three: started with one of them closed, a pipe could take its
        // number, and the child's dup2 onto it would keep it close-on-exec.
        for (int& fd : fds) {
            if (fd > 2)
                continue;
            const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            const int e = errno;
            ::close(fd);
            fd = moved;
            if (moved < 0) {
                ::close(fds[0] == -1 ? fds[1] : fds[0]);
                throw cannot(e);
            }
        }
        ends[0].Reset(fds[0]);
        ends[1].Reset(fds[1]);
    }
    // Everything the child needs, made before it starts: it shares this memory and may
    // only make system calls.
    std::vector<char*> argv;
    argv.push_back(command_.program.data());
    for (std::string& a : command_.arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string mark = LeftBehindMark();
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "SMARTCAR_REPLAY_OF=", 19) != 0)
            envp.push_back(*e);
    envp.push_back(mark.data());
    envp.push_back(nullptr);
    const char* folder = command_.folder.empty() ? nullptr : command_.folder.c_str();
    const pid_t parent = ::getpid();
    const int niceness = command_.niceness;
    const int childIn = in[0].Get(), childOut = out[1].Get(), childErr = err[1].Get(),
              childExec = exec[1].Get();
    pid_t pid;
    int forkError = 0;
    {
        // Held until the copy is listed: what a copy left behind is never taken for a
        // copy being started.
        const std::lock_guard lock(g_copiesLock);
        // vfork, not fork: a fork would mark every page of this process copy-on-write,
        // and a window that forks pays a fault for each page it writes next (a paint:
        // hundreds).
        pid = ::vfork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(childIn, 0);
            ::dup2(childOut, 1);
            ::dup2(childErr, 2);
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            if (niceness != 0 && ::nice(niceness) == -1) {
                // Left at the replay's own priority: it still runs.
            }
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (folder == nullptr || ::chdir(folder) == 0)
                ::execvpe(argv[0], argv.data(), envp.data());
            // Through a pipe, not memory: a sanitizer's vfork may be a fork.
            const int e = errno;
            [[maybe_unused]] const auto written = ::write(childExec, &e, sizeof e);
            ::_exit(127);
        }
        forkError = errno;
        if (pid > 0)
            g_copies.insert(pid);
    }
    in[0].Reset();
    out[1].Reset();
    err[1].Reset();
    exec[1].Reset();
    int execError = 0;
    if (pid > 0) {
        ssize_t got;
        do
            got = ::read(exec[0].Get(), &execError, sizeof execError);
        while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof execError))
            execError = 0;
    }
    if (pid < 0 || execError != 0) {
        if (pid > 0) {
            ::waitpid(pid, nullptr, 0);
            const std::lock_guard lock(g_copiesLock);
            g_copies.erase(pid);
        }
        throw cannot(pid < 0 ? forkError : execError);
    }
    input_ = std::move(in[1]);
    output_ = std::move(out[0]);
    errors_ = std::move(err[0]);
    // Unreaped, the number is still its own.
    exitNotice_.Reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (char drained[64]; ::read(wakeRead_.Get(), drained, sizeof drained) > 0;) {
        // A Kill for the copy before.
    }
    for (const UniqueFd* fd : {&input_, &output_, &errors_})
        ::fcntl(fd->Get(), F_SETFL, ::fcntl(fd->Get(), F_GETFL) | O_NONBLOCK);
    pending_.clear();
    {
        const std::lock_guard lock(processLock_);
        exited_ = false;
        pid_ = pid;
    }
    ++starts_;
}

void AlgorithmProcess::End() {
    input_.Reset();
    output_.Reset();
    errors_.Reset();
    exitNotice_.Reset();
    pid_t pid;
    {
        const std::lock_guard lock(processLock_);
        pid = pid_.exchange(-1);
        if (pid > 0) {
            // What the program started goes with it, also after it ended by itself: it is
            // not reaped yet, so its group's number is still its own.
            ::kill(-pid, SIGKILL);
            if (!exited_)
                ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid > 0) {
        {
            const std::lock_guard lock(g_copiesLock);
            g_copies.erase(pid);
        }
        EndLeftBehind();
    }
    pending_.clear();
}

void AlgorithmProcess::Kill() {
    const std::lock_guard lock(processLock_);
    const pid_t pid = pid_.load();
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    [[maybe_unused]] const auto woken = ::write(wakeWrite_.Get(), "x", 1);
}

bool AlgorithmProcess::Finish() {
    if (pid_.load() <= 0)
        return true;
    input_.Reset();
    // Its end, not the end of its output: what it left behind may hold that open.
    const Clock::time_point deadline = Clock::now() + timeout_;
    bool more = !pending_.empty();
    char buffer[4096];
    for (;;) {
        pollfd fds[3] = {{output_.Get(), POLLIN, 0},
                         {exitNotice_.Get(), POLLIN, 0},
                         {wakeRead_.Get(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fds[2].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t got = ::read(output_.Get(), buffer, sizeof buffer);
            if (got > 0)
                more = true;
            else if (got == 0)
                break;
        }
        if (fds[1].revents & POLLIN) {
            while (::read(output_.Get(), buffer, sizeof buffer) > 0)
                more = true;
            break;
        }
        if (!exitNotice_.Open() && (fds[0].revents & POLLHUP))
            break;
    }
    End();
    return !more;
}

bool AlgorithmProcess::Quiet() {
    if (!output_.Open())
        return true;
    char buffer[4096];
    const ssize_t got = ::read(output_.Get(), buffer, sizeof buffer);
    if (pending_.empty() && got <= 0)
        return true;
    End();
    return false;
}

AlgorithmAnswer AlgorithmProcess::Failure(std::string reason) {
    TakeErrorOutput();
    AlgorithmAnswer answer{AlgorithmAnswer::Kind::Failed, std::move(reason), errorOutput_};
    End();
    return answer;
}

void AlgorithmProcess::TakeErrorOutput() {
    if (!errors_.Open())
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errors_.Get(), buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                errors_.Reset();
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
    // It closed its output; give it a moment to end by itself, so its status says why. It is
    // looked at, not reaped: End reaps it, after ending what it left in its group.
    for (int i = 0; i < 20; ++i) {
        siginfo_t info{};
        {
            const std::lock_guard lock(processLock_);
            const pid_t pid = pid_.load();
            if (pid <= 0)
                break;
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                info.si_pid != pid) {
                info.si_pid = 0;
            } else {
                exited_ = true;
            }
        }
        if (info.si_pid != 0) {
            if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
                const char* what = ::sigdescr_np(info.si_status);
                return "the program was ended by signal " + std::to_string(info.si_status) + " (" +
                       (what != nullptr ? what : "unknown") + ")";
            }
            return "the program ended (exit status " + std::to_string(info.si_status) + ")";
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
        pollfd fds[4] = {{output_.Get(), POLLIN, 0},
                         {wakeRead_.Get(), POLLIN, 0},
                         {exitNotice_.Get(), POLLIN, 0},
                         {errors_.Get(), POLLIN, 0}};
        const int ready = ::poll(fds, 4, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            reason = "no answer within " + SecondsText(timeout_);
            return false;
        }
        if (fds[1].revents & POLLIN) {
            reason = "the replay was cancelled";
            return false;
        }
        if (errors_.Open() && (fds[3].revents & (POLLIN | POLLHUP)))
            TakeErrorOutput();
        if ((fds[2].revents & POLLIN) && !(fds[0].revents & POLLIN)) {
            // It ended, and what it left behind may hold its output open: what it wrote is
            // all there is.
            for (ssize_t got; (got = ::read(output_.Get(), buffer, sizeof buffer)) > 0;)
                pending_.append(buffer, static_cast<std::size_t>(got));
            if (pending_.find('\n') != std::string::npos)
                continue;
            reason =
                pending_.empty() ? ExitReason() : ExitReason() + " in the middle of its answer";
            return false;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(output_.Get(), buffer, sizeof buffer);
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

AlgorithmAnswer AlgorithmProcess::Ask(const std::string& request, std::int32_t field) {
    if (pid_.load() <= 0)
        Start();
    errorOutput_.clear();
    errorCut_ = false;
    const Clock::time_point deadline = Clock::now() + timeout_;
    const std::string sent = request + "\n";
    std::size_t done = 0;
    while (done < sent.size()) {
        const ssize_t wrote = ::write(input_.Get(), sent.data() + done, sent.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            // Its input is full: it is not reading. Keep its other pipes moving meanwhile.
            pollfd fds[4] = {{input_.Get(), POLLOUT, 0},
                             {wakeRead_.Get(), POLLIN, 0},
                             {exitNotice_.Get(), POLLIN, 0},
                             {errors_.Get(), POLLIN, 0}};
            const int ready = ::poll(fds, 4, MillisecondsUntil(deadline));
            if (ready == 0)
                return Failure("the program took no request within " + SecondsText(timeout_));
            if (ready > 0 && (fds[1].revents & POLLIN))
                return Failure("the replay was cancelled");
            if (ready > 0 && (fds[2].revents & POLLIN))
                return Failure(ExitReason());
            if (ready > 0 && errors_.Open() && (fds[3].revents & POLLIN))
                TakeErrorOutput();
            continue;
        }
        // EPIPE: it is gone.
        return Failure(ExitReason());
    }
    std::string line, reason;
    if (!ReadLine(line, reason, deadline))
        return Failure(reason);
    AlgorithmAnswer answer = ReadAnswer(line, field);
    if (answer.kind == AlgorithmAnswer::Kind::Failed) {
        AlgorithmAnswer failed = Failure(answer.text);
        failed.outOfStep = answer.outOfStep;
        return failed;
    }
    // More output already there: it answered more than once, and every answer after this
    // one would be taken for the wrong field.
    pollfd more{output_.Get(), POLLIN, 0};
    if (!pending_.empty() || (::poll(&more, 1, 0) > 0 && (more.revents & POLLIN))) {
        AlgorithmAnswer failed = Failure("the program answered more than one line");
        failed.outOfStep = true;
        return failed;
    }
    TakeErrorOutput();
    answer.errorOutput = errorOutput_;
    return answer;
}

AlgorithmAnswer ReadAnswer(std::string line, std::int32_t field) {
    const auto failed = [](std::string reason) {
        return AlgorithmAnswer{AlgorithmAnswer::Kind::Failed, std::move(reason), {}};
    };
    const auto named = NamedField(line);
    if (named) {
        if (named->first != field) {
            AlgorithmAnswer answer =
                failed("the program answered for field " + std::to_string(named->first) +
                       " when asked for field " + std::to_string(field));
            answer.outOfStep = true;
            return answer;
        }
        line.erase(0, named->second);
    }
    if (const auto control = ControlByte(line)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", *control);
        return failed(std::string("the answer holds the control byte ") + hex +
                      ", not a record line");
    }
    if (line.rfind("error:", 0) == 0) {
        std::string message = line.substr(6);
        if (!message.empty() && message.front() == ' ')
            message.erase(0, 1);
        return {AlgorithmAnswer::Kind::Error, message, {}, named.has_value()};
    }
    return {AlgorithmAnswer::Kind::Line, line, {}, named.has_value()};
}

}  // namespace smartcar

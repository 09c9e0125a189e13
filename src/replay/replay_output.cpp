#include "replay_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "records/error.h"
#include "records/text_escapes.h"
#include "runs/field_names.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

Error WriteError(const std::string& path, int error) {
    return Error("Cannot write \"" + NameText(path) + "\": " + std::strerror(error));
}

bool Inside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;  // a trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// What an earlier replay wrote: numbered files in its folders, and its description.
void RemoveEarlierReplay(const fs::path& output) {
    const std::pair<const char*, const char*> folders[] = {
        {"data", ".txt"}, {"image", ".bmp"}, {"stderr", ".txt"}};
    std::error_code error;
    for (const auto& [folder, extension] : folders) {
        for (fs::directory_iterator e(output / folder, error), end; !error && e != end;
             e.increment(error)) {
            if (FieldNumberOfName(e->path().filename().string(), extension) &&
                !fs::is_directory(e->symlink_status()))
                fs::remove(e->path());
        }
        error.clear();
    }
    fs::remove(output / "smartcar-replay.json", error);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            throw WriteError(path, e);
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

}  // namespace

void CheckReplayOutput(const std::string& output, const std::string& sourceRun, bool replace) {
    std::error_code error;
    const fs::path out = fs::weakly_canonical(fs::absolute(output), error);
    if (error)
        throw Error("Cannot use \"" + NameText(output) + "\": " + error.message());
    const fs::path source = fs::weakly_canonical(fs::absolute(sourceRun), error);
    if (error)
        throw Error("Cannot use \"" + NameText(sourceRun) + "\": " + error.message());
    if (Inside(out, source))
        throw Error("The replay's folder \"" + NameText(output) +
                    "\" is inside the run it replays; choose a folder outside it");
    const fs::file_status status = fs::status(out, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            throw Error("\"" + NameText(output) + "\" is not a folder");
        if (!fs::is_empty(out, error) || error) {
            if (error)
                throw Error("Cannot read \"" + NameText(output) + "\": " + error.message());
            if (!replace)
                throw Error("The folder \"" + NameText(output) +
                            "\" is not empty; give --force to replay into it");
        }
    }
}

void PrepareReplayOutput(const std::string& output, bool replace) {
    std::error_code error;
    const fs::path out = fs::absolute(output);
    if (replace)
        RemoveEarlierReplay(out);
    for (const char* folder : {"", "data", "image"}) {
        fs::create_directories(out / folder, error);
        if (error)
            throw Error("Cannot create \"" + NameText((out / folder).string()) +
                        "\": " + error.message());
    }
}

void WriteWholeRecord(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    const std::string folder = target.parent_path().string();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteAll(fd, bytes, path);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == EEXIST) {
            ::unlink(path.c_str());
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        }
        const int e = errno;
        ::close(fd);
        if (linked == 0)
            return;
        if (e != ENOENT && e != EXDEV && e != EPERM)
            throw WriteError(path, e);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw WriteError(path, errno);
    }
    // No unnamed files here: a hidden name beside it, renamed once whole.
    static std::atomic<unsigned> serial{0};
    const std::string hidden = folder + "/." + target.filename().string() + ".replay-" +
                               std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(hidden.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        throw WriteError(path, errno);
    try {
        WriteAll(fd, bytes, path);
    } catch (...) {
        ::unlink(hidden.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(hidden.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(hidden.c_str());
        throw WriteError(path, e);
    }
}

void LinkOrCopyPicture(const std::string& source, const std::string& target) {
    if (::link(source.c_str(), target.c_str()) == 0)
        return;
    if (errno == EEXIST) {
        ::unlink(target.c_str());
        if (::link(source.c_str(), target.c_str()) == 0)
            return;
    }
    std::error_code error;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error)
        throw Error("Cannot write \"" + NameText(target) + "\": " + error.message());
}

std::string RecordLineEnd(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "\r\n";
    char buffer[1024];
    std::size_t have = 0;
    const char* ending = "\r\n";
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::string_view part(buffer, static_cast<std::size_t>(got));
        if (const auto at = part.find_first_of("\r\n"); at != std::string_view::npos) {
            if (part[at] == '\n') {
                ending = "\n";
            } else if (at + 1 < part.size()) {
                ending = part[at + 1] == '\n' ? "\r\n" : "\r";
            } else {
                char next = 0;
                ending = ::read(fd, &next, 1) == 1 && next == '\n' ? "\r\n" : "\r";
            }
            break;
        }
        have += part.size();
        if (have > 64 * 1024)
            break;
    }
    ::close(fd);
    return ending;
}

}  // namespace smartcar

/*
 * Writes files so that the final name appears only once the content has been written out.
 * CheckExportOutput refuses unsuitable destinations beforehand; an OutputFile then collects bytes
 * through its stream in an unnamed or hidden file in the destination's folder, and Commit flushes
 * it and links or renames it into place. Staying in that folder keeps both names on one file
 * system, which link and rename need. Destroyed without a Commit, an OutputFile leaves nothing
 * under the final name.
 */
#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "error.h"
#include "text_escapes.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

// When false, the constructor takes the hidden-name route even where unnamed files would work.
bool g_unnamed = true;

const std::string kPartialStart = ".smartcar-export-";
const std::string kPartialEnd = ".partial";

// A hidden name for a file being written, naming its writer so that what a killed one
// left can be told from what a live one is writing.
std::string PartialName(const std::string& folder, unsigned number) {
    return folder + "/" + kPartialStart + std::to_string(::getpid()) + "-" +
           std::to_string(number) + kPartialEnd;
}

// Removes the partial files in folder whose writer is no longer running.
void RemoveLeftPartials(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first, so that start and end cannot overlap and something is left
        // between them for the number.
        if (name.size() <= kPartialStart.size() + kPartialEnd.size() ||
            name.compare(0, kPartialStart.size(), kPartialStart) != 0 ||
            name.compare(name.size() - kPartialEnd.size(), kPartialEnd.size(), kPartialEnd) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + kPartialStart.size(), nullptr, 10);
        // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH says it
        // is gone; EPERM means a live process of another user, whose file stays.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

Error CannotWrite(const std::string& path, int error) {
    return Error("Cannot write \"" + NameText(path) + "\": " + std::strerror(error));
}

// The folder as the system finds it, through every link; empty when it does not exist.
fs::path Real(const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    return error ? fs::path() : real;
}

// Compares whole components, so "/run/data2" is not within "/run/data", while a folder is within
// itself. An empty path, Real's answer for a missing folder, is within nothing.
bool Within(const fs::path& inner, const fs::path& outer) {
    if (inner.empty() || outer.empty())
        return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

fs::path FolderOf(const std::string& path) {
    // Made absolute first, so that a bare file name yields the current folder.
    const fs::path parent = fs::absolute(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

void CheckExportOutput(const std::string& runFolder, const std::string& path, bool replace) {
    const fs::path folder = Real(FolderOf(path));
    for (const char* part : {"data", "image"}) {
        if (Within(folder, Real(fs::path(runFolder) / part)))
            throw Error("\"" + NameText(path) + "\" is inside the run's " + part +
                        "/ folder; nothing written there");
    }
    struct stat link {};
    // lstat looks at the link itself, so a link whose target is missing still counts as an
    // existing name and needs replace.
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT)
            return;
        throw CannotWrite(path, errno);
    }
    struct stat target = link;
    const bool dangling = S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) != 0;
    if (!dangling && !S_ISREG(target.st_mode))
        throw Error("\"" + NameText(path) + "\" is not a regular file; nothing written");
    if (!replace)
        throw Error("\"" + NameText(path) + "\" exists; nothing written (--force replaces it)");
}

void OutputFile::UseUnnamedFiles(bool use) {
    g_unnamed = use;
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    const std::string folder = FolderOf(path).string();
    if (g_unnamed) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else {
        // Sets the error an unsupporting file system would give, which leads into the fallback
        // below.
        errno = EOPNOTSUPP;
    }
    // These errors mean that the system or the file system lacks O_TMPFILE; others, such as a
    // missing folder, would fail under a hidden name too and are thrown.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a hidden name of our own, short whatever the final name.
        RemoveLeftPartials(folder);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            named_ = PartialName(folder, random());
            // O_EXCL refuses a name already taken, and the loop then tries another random number.
            fd_ = ::open(named_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            named_.clear();
    }
    if (fd_ < 0)
        throw CannotWrite(path, errno);
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile() {
    // Closing also discards an unnamed file that was never linked.
    if (fd_ >= 0)
        ::close(fd_);
    if (!named_.empty())
        ::unlink(named_.c_str());
}

void OutputFile::Commit(bool replace, bool sync) {
    stream_.flush();
    // The buffer's own error is preferred, since errno may have changed since the write that
    // failed; a failed fsync leaves only errno.
    if (!stream_ || (sync && ::fsync(fd_) != 0))
        throw CannotWrite(path_, buffer_->error() != 0 ? buffer_->error() : errno);
    if (!named_.empty()) {
        // rename replaces an existing file in one step, while link fails if the name exists, even
        // when it appeared after CheckExportOutput looked.
        const int linked = replace ? ::rename(named_.c_str(), path_.c_str())
                                   : ::link(named_.c_str(), path_.c_str());
        if (linked != 0)
            throw CannotWrite(path_, errno);
        // After link both names lead to the same file, so the hidden one can go.
        if (!replace)
            ::unlink(named_.c_str());
        named_.clear();
        return;
    }
    // An unnamed file has no path to link from; following the descriptor's entry in /proc reaches
    // it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!replace) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            throw CannotWrite(path_, errno);
        return;
    }
    // A link cannot replace a name: the file gets a name of its own beside the old one for
    // as long as the rename takes.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string beside = PartialName(FolderOf(path_).string(), random());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            throw CannotWrite(path_, errno);
        }
        if (::rename(beside.c_str(), path_.c_str()) != 0) {
            // Saved because unlink may overwrite errno.
            const int error = errno;
            ::unlink(beside.c_str());
            throw CannotWrite(path_, error);
        }
        return;
    }
    throw CannotWrite(path_, EEXIST);
}

void WriteWholeFile(const std::string& path, std::string_view bytes, bool sync) {
    OutputFile file(path);
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.Commit(true, sync);
}

bool OutputFile::Buffer::Drain() {
    for (const char* at = pbase(); at < pptr();) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped, and
        // an interrupted call is repeated.
        const ssize_t wrote = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        at += wrote;
    }
    setp(data_, data_ + sizeof data_);
    return true;
}

// Called when the buffer is full: empties it, then stores the character that did not fit. An eof
// argument only empties it.
OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() {
    return Drain() ? 0 : -1;
}

}  // namespace smartcar

#include "shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace smartcar {

namespace {
LockFunction g_lock = ::flock;
}

LockFunction SetLockFunction(LockFunction lock) {
    const LockFunction before = g_lock;
    g_lock = lock != nullptr ? lock : ::flock;
    return before;
}

int OpenRegularFile(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = kNotARegularFile;
    } else {
        error = 0;
        return fd;
    }
    ::close(fd);
    return -1;
}

int ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    int error = 0;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return error;
    // One byte past the limit tells a file that is too large from one that fits exactly.
    std::string read;
    std::size_t got = 0;
    for (;;) {
        if (read.size() == got)
            read.resize(std::min(limit + 1, std::max<std::size_t>(got * 2, 4096)));
        const ssize_t n = ::read(fd, read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0 || got > limit)
            break;
    }
    ::close(fd);
    if (error != 0)
        return error;
    if (got > limit)
        return kTooLarge;
    read.resize(got);
    bytes = std::move(read);
    return 0;
}

SharedReadFile::SharedReadFile(const std::string& path) {
    // Non-blocking, so that opening a FIFO with no writer returns at once; regular files
    // ignore the flag.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    const bool known = ::fstat(fd_, &info) == 0;
    size_ = known ? static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0)) : 0;
    if (!known) {
        error_ = errno;
    } else if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        error_ = kNotARegularFile;
    } else if (g_lock(fd_, LOCK_SH | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
        // Only a writer's exclusive lock refuses us on purpose; any other failure of the
        // lock call means the file system has no locks, and the file is read without.
        error_ = kFileInUse;
    }
    if (error_ != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SharedReadFile::~SharedReadFile() {
    if (fd_ >= 0)
        ::close(fd_);  // closing releases the lock
}

long SharedReadFile::Read(char* data, std::size_t size) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno == EINTR)
            continue;
        error_ = errno;
        return -1;
    }
}

}  // namespace smartcar

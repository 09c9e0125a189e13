#include "shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace smartcar {

namespace {
LockFunction g_lock = ::flock;
}

LockFunction SetLockFunction(LockFunction lock) {
    const LockFunction before = g_lock;
    g_lock = lock != nullptr ? lock : ::flock;
    return before;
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

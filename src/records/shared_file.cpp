#include "shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace smartcar {

SharedReadFile::SharedReadFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        error_ = errno;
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

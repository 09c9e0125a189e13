#pragma once

// Writes a file as the car's logger does: under an exclusive lock, half of it, a pause, the
// rest, so that a reader that does not wait for the writer would see half of it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace smartcar::test {

inline void WriteLocked(const std::string& path, const std::string& text,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        throw std::runtime_error("cannot write " + path);
    const std::size_t half = text.size() / 2;
    bool written = ::write(fd, text.data(), half) == static_cast<ssize_t>(half);
    std::this_thread::sleep_for(pause);
    written = written && ::write(fd, text.data() + half, text.size() - half) ==
                             static_cast<ssize_t>(text.size() - half);
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace smartcar::test

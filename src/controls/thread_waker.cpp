#include "thread_waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace smartcar {

ThreadWaker::ThreadWaker(QObject* parent)
    : QObject(parent), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0)
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        // Non-blocking: the count of wakes since, zeroed; nothing when another read took it.
        if (read(fd_, &count, sizeof count) == sizeof count)
            emit Woken();
    });
}

ThreadWaker::~ThreadWaker() {
    delete notifier_;
    close(fd_);
}

void ThreadWaker::Wake() {
    const std::uint64_t one = 1;
    // Only a counter at its limit refuses, and a wake is then pending anyway.
    [[maybe_unused]] const auto written = write(fd_, &one, sizeof one);
}

}  // namespace smartcar

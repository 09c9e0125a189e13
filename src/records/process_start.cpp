/*
 * Sets SIGXFSZ to ignored for the whole process, all threads included.
 */
#include "process_start.h"

#include <csignal>

namespace smartcar {

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace smartcar

#pragma once

#include <sys/wait.h>
#include <cstdio>
#include <string>

namespace smartcar::test {

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command and gathers its standard output and exit status.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace smartcar::test

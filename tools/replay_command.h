#pragma once

#include <string>
#include <vector>

namespace smartcar {

// smartcar-records replay RUN_FOLDER --algorithm PROGRAM [ARG...] --output DIR [--jobs N]
// [--timeout SECONDS] [--force]. Exit 0 when every field was answered, 1 when any failed
// (or the replay was interrupted), 2 when it could not start or write.
int ReplayCommand(const std::vector<std::string>& args);

// Its lines of the help.
extern const char* const kReplayHelp;

}  // namespace smartcar

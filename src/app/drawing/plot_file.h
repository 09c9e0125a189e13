#pragma once

#include <QString>

#include "command_line.h"

namespace smartcar {

// smartcar-replay --plot: the run surveyed, its values drawn by the plot panels' own
// drawing (no screen needed) and written to the file, whole or not at all. The exit status:
// 0 when written, 2 with the reason in `error` when the run, the range or the file will not
// do.
int WritePlotFile(const CommandLine& line, QString* error);

}  // namespace smartcar

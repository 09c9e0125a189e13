#pragma once

#include <QString>

#include "command_line.h"

namespace smartcar {

// smartcar-replay --picture: a field's picture with its record's rows drawn by the run's
// calibration (the picture panel's own drawing, no screen needed), written to the file
// whole or not at all. The exit status: 0 when written, 2 with the reason in `error` when
// the field has no picture or the file cannot be written. What the user should know of a
// picture drawn all the same (rows that did not decode, a calibration file that cannot be
// read) is put in `warning`.
int WriteFieldPictureFile(const CommandLine& line, QString* error, QString* warning);

}  // namespace smartcar

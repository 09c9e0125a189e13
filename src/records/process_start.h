#pragma once

namespace smartcar {

// What every program of the project does first. A file-size limit (ulimit -f) makes the
// write that would pass it raise SIGXFSZ, which ends the program at once: ignored, the write
// fails with EFBIG instead, which the writers report as any failed write, keeping the old
// file.
void IgnoreFileSizeSignal();

}  // namespace smartcar

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace smartcar {

// The folder a replay writes: a run of its own, never inside the run replayed. Throws
// Error with the reason when it may not be written: inside (or being) the source, a file,
// or not empty unless replace is asked for. Nothing is written yet.
void CheckReplayOutput(const std::string& output, const std::string& sourceRun, bool replace);

// Makes the folder checked above ready: with replace, what an earlier replay wrote there
// (records, pictures, standard errors, its description) is removed first, so that it holds
// this replay only, and nothing else in it is touched; its data/ and image/ are made.
void PrepareReplayOutput(const std::string& output, bool replace);

// Writes bytes as the whole of the file at path, which gets its name only once they are
// all written (an unnamed file linked in, or a hidden one renamed), so that a replay
// killed at any moment leaves whole records only. Throws Error with the reason (a full
// disk, say).
void WriteWholeRecord(const std::string& path, std::string_view bytes);

// The picture at source under the name target: a hard link where the file system allows,
// else a copy. Throws Error with the reason.
void LinkOrCopyPicture(const std::string& source, const std::string& target);

// The line end of the record file at path as the logger wrote it: "\r\n", "\n" or "\r",
// and "\r\n" (the logger's own) when it has none or cannot be read.
std::string RecordLineEnd(const std::string& path);

}  // namespace smartcar

#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runs/run_survey.h"

namespace smartcar {

// The folder a replay writes: a run of its own, never inside the run replayed nor reaching
// into it. Throws Error with the reason when it may not be written: inside (or being) the
// source, a file, a drive root holding a run in its d/, a folder whose data/, image/ or
// stderr/ is a link or is the source's own, or not empty unless replace is asked for and
// an earlier replay's smartcar-replay.json is there. Nothing is written yet.
void CheckReplayOutput(const std::string& output, const std::string& sourceRun, bool replace);

// Makes the folder checked above ready: with replace, what the earlier replay there says it
// wrote (records, pictures, standard errors) and its description are removed first, so that
// it holds this replay only, and nothing else in it is touched; its data/ and image/ are
// made. Throws Error with the reason.
void PrepareReplayOutput(const std::string& output, bool replace);

// Writes bytes as the whole of the file at path, which gets its name only once they are
// all written, replacing what was there in one step (a follower never sees the field
// missing), so that a replay killed at any moment leaves whole records only. Throws Error
// with the reason (a full disk, say).
void WriteWholeRecord(const std::string& path, std::string_view bytes);

// Why the file at path, a run's record or picture, may not be read or passed on: not a
// regular file, or (through links) outside the run folder `run`; empty when it may.
// Never waits on the file (a FIFO is said, not opened for good).
std::string RunFileProblem(const std::string& run, const std::string& path);

// The picture at source, a file of the run folder `run`, under the name target: a hard
// link where the file system allows, else a copy written whole; taken from the one
// descriptor it was checked through. Returns why it may not be passed on (not a regular
// file, outside the run), empty when it was; throws Error when it cannot be written.
std::string LinkOrCopyPicture(const std::string& run, const std::string& source,
                              const std::string& target);

// The line end of the record file at path as the logger wrote it: "\r\n", "\n" or "\r",
// and "\r\n" (the logger's own) when it has none or cannot be read.
std::string RecordLineEnd(const std::string& path);

// Field numbers as the manifest lists them: "1..30,32,40..41", and back as ranges in
// ascending order. Read throws Error when the text is not such a list.
std::string FieldList(const std::set<std::int32_t>& fields);
std::vector<NumberRange> ReadFieldList(const std::string& text);

}  // namespace smartcar

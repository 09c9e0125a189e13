#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error.h"

namespace smartcar {

// The Windows bitmap files of a run, as far as they can be judged without decoding the
// pixels: what loading a picture reads, and what its header says about it.

// "Cannot open file "<full path>". <the system's description>" for an errno or one of the
// codes of SharedReadFile.
Error CannotOpenPicture(const std::string& path, int error);

// The bytes of the picture file that loading reads: the whole file, or as much of it as
// its header says the picture can use, so that a huge file behind a small header is not
// read at every tick. Throws the "Cannot open file" error.
std::vector<char> ReadPictureBytes(const std::string& path);

// The loading error a non-empty file's header already decides ("Stream read error",
// "Bitmap image is not valid"), or null when the header leaves it to the bitmap reader.
const char* PictureHeaderFault(const std::vector<char>& bytes, std::uint64_t fileSize);

// The same for a file on disk, from its header only: an empty text when the header is
// fine (or the file is empty, which loads as an empty picture), else the message.
std::string PictureHeaderProblem(const std::string& path);

}  // namespace smartcar

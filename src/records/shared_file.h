#pragma once

#include <cstddef>
#include <string>

namespace smartcar {

// A file opened for reading only, shared with other readers only. POSIX has no share
// modes, so the file is held under a shared, non-blocking advisory lock while it is read:
// a writer that holds an exclusive lock makes the open fail with EWOULDBLOCK instead of
// letting us read a half-written record or picture. A folder opens, and its first read
// fails with EISDIR.
class SharedReadFile {
  public:
    explicit SharedReadFile(const std::string& path);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // 0 when the file is open, else the errno of the failed open, lock or read.
    int Error() const { return error_; }

    // Bytes read into data (0 at the end of the file), or -1 with Error() set.
    long Read(char* data, std::size_t size);

  private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace smartcar

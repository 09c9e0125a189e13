#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace smartcar {

// Error() values that are not an errno.
// A writer holds the file under an exclusive lock: the file is in use.
constexpr int kFileInUse = -1;
// A FIFO, a device or a socket: reading it could block the window or never end.
constexpr int kNotARegularFile = -2;

// A file opened for reading only, shared with other readers only. POSIX has no share
// modes, so the file is held under a shared, non-blocking advisory lock while it is read:
// a writer that holds an exclusive lock makes the open fail with kFileInUse instead of
// letting us read a half-written record or picture. Where the file system cannot lock at
// all (NFS without a lock daemon, SMB, FUSE, the Windows drives under WSL) the file is
// read without the lock rather than never. A folder opens, and its first read fails with
// EISDIR.
class SharedReadFile {
  public:
    explicit SharedReadFile(const std::string& path);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // 0 when the file is open, else the errno of the failed open, lock or read, or one of
    // the codes above.
    int Error() const { return error_; }

    // Bytes read into data (0 at the end of the file), or -1 with Error() set.
    long Read(char* data, std::size_t size);

    // The file's size in bytes when it was opened.
    std::uint64_t Size() const { return size_; }

  private:
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

// The lock call, replaceable so that tests can play a file system that refuses locks.
using LockFunction = int (*)(int fd, int operation);
LockFunction SetLockFunction(LockFunction lock);

}  // namespace smartcar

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

// Also an Error() value of ReadRegularFile: the file is larger than the reader takes.
constexpr int kTooLarge = -3;

// Opens a file for reading only when it is a regular file: opened without blocking (a FIFO
// with no writer would hold the caller forever) and checked on the open descriptor, so a
// file swapped for something else between a look and the open is not read either. Returns
// the descriptor (the caller closes it), or -1 with `error` set to the errno or to
// kNotARegularFile (a FIFO, a device, a socket, a folder, or a link to one of them).
int OpenRegularFile(const std::string& path, int& error);

// The whole of a regular file of at most `limit` bytes: 0 with its bytes, or the errno,
// kNotARegularFile or kTooLarge. A file that grows while it is read past the limit is too
// large, never read on without end.
int ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes);

// The lock call, replaceable so that tests can play a file system that refuses locks.
using LockFunction = int (*)(int fd, int operation);
LockFunction SetLockFunction(LockFunction lock);

}  // namespace smartcar

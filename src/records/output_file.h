#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace smartcar {

// Where an export may write: refuses (throws Error with the reason) an output inside the
// run's own data/ or image/, anything but a regular file or a symbolic link to one or to
// nothing (a device, a FIFO, a folder, even when asked to replace), and an existing name,
// a dangling link included, unless asked to replace it.
void CheckExportOutput(const std::string& runFolder, const std::string& path, bool replace);

// A file that has no name until it is complete: written unnamed in the folder of its final
// name (O_TMPFILE) and linked there by Commit, so that a writer killed at any moment
// leaves nothing half-written under any name. Where the file system has no unnamed files,
// a hidden temporary name in the same folder stands in (".smartcar-export-PID-N.partial"),
// removed unless committed; one that a killed writer left is removed by the next
// OutputFile in that folder once its writer is gone.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path);  // throws Error when it cannot be created
    // Whether unnamed files are tried at all (the file systems that lack them, in tests).
    static void UseUnnamedFiles(bool use);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& Stream() { return stream_; }
    // Flushes, then gives the file its name, replacing what is there only if asked.
    // Synced to the device first unless asked not to (many small files that can be made
    // again, where a sync each would cost more than the work). Throws Error with the reason.
    void Commit(bool replace, bool sync = true);

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
        int error() const { return error_; }

      protected:
        int_type overflow(int_type c) override;
        int sync() override;

      private:
        bool Drain();
        int fd_;
        int error_ = 0;
        char data_[1 << 16];
    };

    std::string path_;
    std::string named_;  // the stand-in temporary name, when there is one
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_{nullptr};
};

// Writes bytes as the whole of path through an OutputFile: flushed and synced before it
// takes the name, so a full disk or a failing device is an Error and the old file stays as
// it was. A link at path is replaced, never written through.
void WriteWholeFile(const std::string& path, std::string_view bytes, bool sync = true);

}  // namespace smartcar

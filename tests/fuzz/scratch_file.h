#pragma once

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// A path of this process's own under the temporary folder, removed when the process ends.
class ScratchPath {
  public:
    explicit ScratchPath(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("smartcar-fuzz-" + std::to_string(::getpid()) + "-" + name)) {}
    ~ScratchPath() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The fuzzed bytes as a file, since the paths under test read files.
inline const std::string& WriteScratchFile(const char* suffix, const std::uint8_t* data,
                                           std::size_t size) {
    static const ScratchPath scratch(std::string("input") + suffix);
    static const std::string path = scratch.Path().string();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

#pragma once

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The fuzzed bytes as a file of this process's own, since the paths under test read files.
inline const std::string& WriteScratchFile(const char* suffix, const std::uint8_t* data,
                                           std::size_t size) {
    static const std::string path = "/tmp/smartcar-fuzz-" + std::to_string(::getpid()) + suffix;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

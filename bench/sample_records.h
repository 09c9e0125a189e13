#pragma once

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Records and measurements shared by the long-running benchmarks.
namespace bench {

inline long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A full record (49 rows) whose values move with the field number.
inline std::string RecordLine(int field) {
    char f[32];
    std::string line;
    std::snprintf(f, sizeof f, "%4d%4d", 40 + field % 30, 49);
    line += f;
    for (int i = 0; i < 50; ++i) {
        std::snprintf(f, sizeof f, "%5d", (field % 200) - 100 + 3 * i);
        line += f;
    }
    std::snprintf(f, sizeof f, "%8d%8d%8d", -field % 5000, 321, 45);
    line += f;
    for (int i = 0; i < 50; ++i) {
        std::snprintf(f, sizeof f, "%5d", 60 - i / 2);
        line += f;
    }
    return line + "\r\n";
}

// A long run's records in `data`, fields 1 .. fields: 1,000 distinct records and every field
// number linked to one of them, so a million-field run needs no million copies.
inline void WriteLinkedRecords(const std::filesystem::path& data, int fields) {
    namespace fs = std::filesystem;
    fs::create_directories(data);
    const auto copy = [&data](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "r%d", n);
        return data / name;
    };
    for (int f = 1; f <= 1000; ++f)
        std::ofstream(copy(f)) << RecordLine(f);
    for (int f = 1; f <= fields; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%.4d.txt", f);
        fs::create_symlink(copy((f - 1) % 1000 + 1), data / name);
    }
}

}  // namespace bench

// Reading and decoding one full record beside the floor of opening, reading and closing
// the same file with plain system calls, beside that floor with the shared lock the reader
// takes, and beside all the system calls the reader makes. Goal: read + decode within 1.3x
// of the bare floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "median.h"
#include "records/field_record.h"
#include "records/record_file.h"

// Every heap allocation of the process is counted, so that a benchmark can say how many
// one decode makes. GCC takes the free of a block from operator new for a mismatch; here
// both ends are replaced together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<long> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// The allocations made per iteration of a loop that began when the count stood at before.
double AllocationsPerIteration(long before, const benchmark::State& state) {
    return static_cast<double>(g_allocations.load() - before) /
           static_cast<double>(state.iterations());
}

std::string FullRecordLine() {
    char field[16];
    std::string line = "  50  49";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", i * 7 - 150);
        line += field;
    }
    line += "     123    -456      78";
    for (int i = 0; i < 50; ++i) {
        std::snprintf(field, sizeof field, "%5d", 60 - i);
        line += field;
    }
    return line + "\r\n";
}

struct Fixture {
    Fixture() {
        root = std::filesystem::temp_directory_path() /
               ("smartcar-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "d/data");
        path = (root / "d/data/0001.txt").string();
        std::ofstream(path, std::ios::binary) << FullRecordLine();
        ::setenv("SMARTCAR_DRIVE_ROOT", root.c_str(), 1);
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    std::string path;
};

// Every stage the playback step runs on a record decoded in full.
void DecodeAllStages(smartcar::FieldDecoder& decoder, const std::string& line) {
    decoder.LoadDecodeBuffer(line);
    decoder.DecodeHeader();
    decoder.DecodeRowCount();
    decoder.DecodeCentres();
    decoder.DecodePbkTexts();
    benchmark::DoNotOptimize(decoder.SumPbk());
    decoder.DecodeWidths();
}

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_OpenReadCloseFloor(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    char buffer[4096];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_OpenReadCloseFloor);

// The floor with the shared lock the reader must take (a writer's exclusive lock keeps a
// half-written record from being read): what the lock costs on this machine.
void BM_OpenLockReadCloseFloor(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    char buffer[4096];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::flock(fd, LOCK_SH | LOCK_NB);
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_OpenLockReadCloseFloor);

// The system calls the reader cannot do without: it opens without blocking (a FIFO must
// not hang the step), asks what the file is (FIFOs and devices are refused), takes the
// shared lock, reads and closes.
int ReadersSystemCalls(const std::string& path, char* buffer, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    ::fstat(fd, &info);
    ::flock(fd, LOCK_SH | LOCK_NB);
    const ssize_t got = ::read(fd, buffer, size);
    ::close(fd);
    return static_cast<int>(got) + static_cast<int>(info.st_size & 1);
}

void BM_ReadersSystemCallsFloor(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    char buffer[4096];
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadersSystemCalls(path, buffer, sizeof buffer));
}
BENCHMARK(BM_ReadersSystemCallsFloor);

void BM_ReadAndDecodeFullRecord(benchmark::State& state) {
    TheFixture();
    smartcar::FieldDecoder decoder;
    const std::string name = smartcar::BuildRecordFileName(1);
    DecodeAllStages(decoder, smartcar::ReadRecordLine(name));
    const long before = g_allocations.load();
    for (auto _ : state) {
        DecodeAllStages(decoder, smartcar::ReadRecordLine(name));
    }
    state.counters["allocations_per_read"] = AllocationsPerIteration(before, state);
}
BENCHMARK(BM_ReadAndDecodeFullRecord);

void BM_DecodeOnly(benchmark::State& state) {
    smartcar::FieldDecoder decoder;
    const std::string line = FullRecordLine().substr(0, 532);
    DecodeAllStages(decoder, line);  // the first decode sizes the record's own strings
    const long before = g_allocations.load();
    for (auto _ : state) {
        DecodeAllStages(decoder, line);
    }
    state.counters["allocations_per_decode"] = AllocationsPerIteration(before, state);
}
BENCHMARK(BM_DecodeOnly);

// The read and decode beside the bare floor, in turn in one loop: the goal's ratio; and
// beside it the system calls the reader must make, which bound the ratio from below.
void BM_ReadAndDecodeBesideFloor(benchmark::State& state) {
    const std::string& path = TheFixture().path;
    smartcar::FieldDecoder decoder;
    const std::string name = smartcar::BuildRecordFileName(1);
    char buffer[4096];
    std::vector<double> floors, calls, reads;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        ::close(fd);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadersSystemCalls(path, buffer, sizeof buffer));
        const auto t2 = Clock::now();
        DecodeAllStages(decoder, smartcar::ReadRecordLine(name));
        const auto t3 = Clock::now();
        floors.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        calls.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        reads.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    state.counters["floor_us"] = Median(floors);
    state.counters["calls_us"] = Median(calls);
    state.counters["read_decode_us"] = Median(reads);
    state.counters["calls_ratio"] = Median(calls) / Median(floors);
    state.counters["ratio"] = Median(reads) / Median(floors);
}
BENCHMARK(BM_ReadAndDecodeBesideFloor);

}  // namespace

BENCHMARK_MAIN();

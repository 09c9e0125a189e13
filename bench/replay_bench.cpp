// Replay's machinery beside its floor, in one loop: a 10,000-field run with 160 x 120
// pictures replayed by a C program that echoes each recorded line, at 2 jobs, against
// reading every record and picture once and writing every record (the same 2 threads, the
// same whole-file writes). Goal: the replay within 2x of the floor. And the example line
// finder's fields a second over the same run.
// Usage: replay_bench [benchmark options]   (SMARTCAR_REPLAY_FIELDS for another run size)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "median.h"
#include "records/record_file.h"
#include "replay/replay_output.h"
#include "replay/replay_run.h"

namespace {

namespace fs = std::filesystem;

int Fields() {
    const char* fields = std::getenv("SMARTCAR_REPLAY_FIELDS");
    return fields ? std::atoi(fields) : 10000;
}

struct Run {
    Run()
        : root(fs::temp_directory_path() /
               ("smartcar-replay-bench-" + std::to_string(::getpid()))) {
        const std::string sample = std::string(SMARTCAR_SAMPLE_PATH) + " --fields " +
                                   std::to_string(Fields()) + " --picture-size 160x120 " +
                                   root.string() + " >/dev/null";
        if (std::system(sample.c_str()) != 0)
            std::abort();
    }
    ~Run() { fs::remove_all(root); }
    fs::path run() const { return root / "d"; }
    fs::path root;
};

// The file's bytes into buffer, with plain reads: the least a replay could do.
std::size_t ReadWhole(const fs::path& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::size_t have = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data() + have, buffer.size() - have)) > 0;) {
        have += static_cast<std::size_t>(got);
        if (have == buffer.size())
            buffer.resize(2 * buffer.size());
    }
    ::close(fd);
    return have;
}

// Every record and picture read once, every record written whole, on 2 threads.
void Floor(const fs::path& run, const fs::path& out, int fields) {
    fs::remove_all(out);
    fs::create_directories(out / "data");
    std::atomic<int> next{1};
    const auto work = [&] {
        std::vector<char> record(4096), picture(1 << 16);
        for (int n; (n = next++) <= fields;) {
            const std::string name = smartcar::FormatFieldNumber(n);
            const std::size_t size = ReadWhole(run / "data" / (name + ".txt"), record);
            benchmark::DoNotOptimize(ReadWhole(run / "image" / (name + ".bmp"), picture));
            smartcar::WriteWholeRecord((out / "data" / (name + ".txt")).string(),
                                       std::string_view(record.data(), size));
        }
    };
    std::thread other(work);
    work();
    other.join();
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void EchoReplayBesideFloor(benchmark::State& state) {
    const Run run;
    const int fields = Fields();
    std::vector<double> floors, replays;
    smartcar::ReplayOptions options;
    options.source = run.run().string();
    options.command = {ECHO_ALGORITHM, {}, 0, {}};
    options.output = (run.root / "replayed").string();
    options.jobs = 2;
    options.replace = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Floor(run.run(), run.root / "floor", fields);
        const auto t1 = std::chrono::steady_clock::now();
        fs::remove_all(options.output);
        const auto t2 = std::chrono::steady_clock::now();
        const smartcar::ReplayResult result = smartcar::ReplayRun(options);
        const auto t3 = std::chrono::steady_clock::now();
        if (result.answered != static_cast<std::size_t>(fields))
            state.SkipWithError("the echo replay did not answer every field");
        floors.push_back(Milliseconds(t1 - t0));
        replays.push_back(Milliseconds(t3 - t2));
    }
    state.counters["floor_ms"] = Median(floors);
    state.counters["replay_ms"] = Median(replays);
    state.counters["ratio"] = Median(replays) / Median(floors);
}
BENCHMARK(EchoReplayBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void LineFinderFieldsPerSecond(benchmark::State& state) {
    const Run run;
    smartcar::ReplayOptions options;
    options.source = run.run().string();
    options.command = {LINE_FINDER, {}, 0, {}};
    options.output = (run.root / "replayed").string();
    options.jobs = 2;
    options.replace = true;
    std::vector<double> times;
    for (auto _ : state) {
        fs::remove_all(options.output);
        const auto t0 = std::chrono::steady_clock::now();
        const smartcar::ReplayResult result = smartcar::ReplayRun(options);
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - t0));
        if (result.answered != static_cast<std::size_t>(Fields()))
            state.SkipWithError("the line finder did not answer every field");
    }
    state.counters["fields_per_s"] = Fields() / (Median(times) / 1000);
}
BENCHMARK(LineFinderFieldsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

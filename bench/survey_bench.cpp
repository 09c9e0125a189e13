// The survey of a whole run beside the floor of opening, reading and closing the same
// files one after another with plain system calls, in one process, the page cache warm for
// both. Goals: the survey within 1.0x of that single-threaded floor, using every core; the
// survey filling the whole-run model within 1.1x of the survey; the export to CSV within
// 1.3x of the survey.
// Usage: survey_bench RUN_FOLDER (make one with
//   smartcar-sample --fields 100000 --picture-size 32x24 ROOT; RUN_FOLDER is ROOT/d)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "runs/run_export.h"
#include "runs/run_model.h"
#include "runs/run_survey.h"

namespace {

std::string g_folder;
std::vector<std::string> g_files;

void ListFiles() {
    for (const char* sub : {"data", "image"}) {
        for (const auto& entry : std::filesystem::directory_iterator(g_folder + "/" + sub))
            g_files.push_back(entry.path().string());
    }
}

void ReadEveryFileFloor(benchmark::State& state) {
    std::array<char, 65536> buffer{};
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& path : g_files) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes += static_cast<std::size_t>(got);
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(g_files.size());
}

void Survey(benchmark::State& state) {
    for (auto _ : state) {
        const smartcar::RunSurvey survey = smartcar::SurveyRun(g_folder);
        benchmark::DoNotOptimize(survey.records.size());
    }
}

// The survey filling the whole-run model in the same pass: goal at most 1.1x the survey.
void SurveyWithModel(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        smartcar::RunModel model;
        const smartcar::RunSurvey survey = smartcar::SurveyRun(g_folder, nullptr, &model);
        benchmark::DoNotOptimize(survey.records.size());
        bytes = model.Bytes() / std::max<std::size_t>(model.Size(), 1);
    }
    state.counters["model_bytes_a_field"] = static_cast<double>(bytes);
}

// Export of the run to CSV beside its survey: goal at most 1.3x the survey's time.
void ExportCsv(benchmark::State& state) {
    const std::string path = std::filesystem::temp_directory_path() / "smartcar-bench-export.csv";
    for (auto _ : state)
        smartcar::ExportRunToFile(g_folder, smartcar::ExportFormat::Csv, path, true);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

BENCHMARK(ReadEveryFileFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(Survey)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(SurveyWithModel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: survey_bench RUN_FOLDER\n";
        return 2;
    }
    g_folder = argv[1];
    ListFiles();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

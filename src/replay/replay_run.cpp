#include "replay_run.h"

#include <signal.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "records/error.h"
#include "records/field_record.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "replay_output.h"
#include "runs/field_names.h"
#include "runs/run_folder.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

struct FieldFiles {
    bool record = false;
    bool picture = false;
};

std::map<std::int32_t, FieldFiles> ListFields(const fs::path& run) {
    std::map<std::int32_t, FieldFiles> fields;
    for (const bool picture : {false, true}) {
        const fs::path folder = run / (picture ? "image" : "data");
        std::error_code error;
        if (!fs::exists(folder, error))
            continue;
        for (fs::directory_iterator e(folder, error), end; !error && e != end; e.increment(error)) {
            const auto field =
                FieldNumberOfName(e->path().filename().string(), picture ? ".bmp" : ".txt");
            if (!field)
                continue;
            (picture ? fields[*field].picture : fields[*field].record) = true;
        }
        if (error)
            throw Error("Cannot read the folder \"" + NameText(folder.string()) +
                        "\": " + error.message());
    }
    return fields;
}

// Why a line the program answered is not a record, as the playback would say; nothing
// when the playback's stages take it.
std::optional<std::string> RecordProblem(FieldDecoder& decoder, const std::string& line) {
    try {
        decoder.LoadDecodeBuffer(line);
        decoder.DecodeHeader();
        if (!decoder.DecodeRowCount())
            return std::nullopt;
        decoder.DecodeCentres();
        decoder.DecodePbkTexts();
        decoder.SumPbk();
        decoder.DecodeWidths();
    } catch (const Error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string Manifest(const ReplayOptions& options, const fs::path& source,
                     const ReplayResult& result, const std::string& started, int jobs) {
    std::string json = "{\n  \"format\": \"smartcar-replay replay\",\n  \"version\": 1,\n";
    json += "  \"program\": " + JsonString(options.command.program) + ",\n";
    json += "  \"arguments\": [";
    for (std::size_t i = 0; i < options.command.arguments.size(); ++i)
        json += (i ? ", " : "") + JsonString(options.command.arguments[i]);
    json += "],\n";
    json += "  \"source\": " + JsonString(source.string()) + ",\n";
    json += "  \"started\": " + JsonString(started) + ",\n";
    json += "  \"finished\": " + JsonString(UtcNow()) + ",\n";
    json += "  \"jobs\": " + std::to_string(jobs) + ",\n";
    json += "  \"fields\": " + std::to_string(result.fields) + ",\n";
    json += "  \"answered\": " + std::to_string(result.answered) + ",\n";
    json += std::string("  \"cancelled\": ") + (result.cancelled ? "true" : "false") + ",\n";
    json += "  \"failures\": [";
    for (std::size_t i = 0; i < result.failures.size(); ++i) {
        const ReplayFailure& f = result.failures[i];
        json += (i ? ",\n    " : "\n    ") + std::string("{\"field\": ") + std::to_string(f.field) +
                ", \"reason\": " + JsonString(f.reason) + "}";
    }
    json += result.failures.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

// A pipe whose reader is gone must fail the write that finds it, not end this process.
void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction now {};
        ::sigaction(SIGPIPE, nullptr, &now);
        if (now.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
    });
}

}  // namespace

std::string ReplayRequest(std::int32_t field, const std::optional<std::string>& picture,
                          const std::optional<std::string>& record) {
    return "{\"field\": " + std::to_string(field) +
           ", \"picture\": " + (picture ? JsonString(*picture) : "null") +
           ", \"record\": " + (record ? JsonString(*record) : "null") + "}";
}

ReplayResult ReplayRun(const ReplayOptions& options, ReplayControl* control) {
    IgnoreBrokenPipes();
    const RunLocation location = LocateRun(options.source);
    if (const std::string problem = RunLocationProblem(location, options.source); !problem.empty())
        throw Error(problem);
    std::error_code error;
    const fs::path source = fs::weakly_canonical(fs::absolute(location.path), error);
    CheckReplayOutput(options.output, source.string(), options.replace);
    const std::string started = UtcNow();
    const auto fields = ListFields(source);
    std::vector<std::pair<std::int32_t, FieldFiles>> work(fields.begin(), fields.end());

    ReplayControl ownControl;
    ReplayControl& c = control ? *control : ownControl;
    c.total = work.size();
    c.done = 0;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = std::clamp(options.jobs > 0 ? options.jobs : cores, 1,
                                static_cast<int>(std::max<std::size_t>(1, work.size())));

    // Every copy started before any field: a program that cannot start is the replay's
    // failure, said once.
    std::vector<std::unique_ptr<AlgorithmProcess>> copies;
    for (int i = 0; i < jobs; ++i)
        copies.push_back(std::make_unique<AlgorithmProcess>(options.command, options.timeout));
    PrepareReplayOutput(options.output, options.replace);
    const fs::path output = fs::weakly_canonical(fs::absolute(options.output));

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<ReplayFailure> failures;
    std::size_t answered = 0;
    std::exception_ptr writeFailure;
    const auto worker = [&](AlgorithmProcess& copy) {
        FieldDecoder decoder;
        try {
            for (std::size_t i; !stop && !c.cancel && (i = next++) < work.size();) {
                const auto [field, files] = work[i];
                const std::string name = FormatFieldNumber(field);
                const std::string record = (source / "data" / (name + ".txt")).string();
                const std::string picture = (source / "image" / (name + ".bmp")).string();
                if (files.picture)
                    LinkOrCopyPicture(picture, (output / "image" / (name + ".bmp")).string());
                const AlgorithmAnswer answer = copy.Ask(
                    ReplayRequest(field, files.picture ? std::optional(picture) : std::nullopt,
                                  files.record ? std::optional(record) : std::nullopt));
                if (c.cancel)
                    break;
                std::optional<std::string> failed;
                if (answer.kind == AlgorithmAnswer::Kind::Line) {
                    failed = RecordProblem(decoder, answer.text);
                    if (failed)
                        failed = "the answer is not a record: " + *failed;
                    else
                        WriteWholeRecord((output / "data" / (name + ".txt")).string(),
                                         answer.text + (files.record ? RecordLineEnd(record)
                                                                     : std::string("\r\n")));
                } else {
                    failed = answer.text;
                }
                if (!answer.errorOutput.empty()) {
                    fs::create_directories(output / "stderr");
                    WriteWholeRecord((output / "stderr" / (name + ".txt")).string(),
                                     answer.errorOutput);
                }
                {
                    const std::lock_guard lock(mutex);
                    if (failed)
                        failures.push_back({field, *failed});
                    else
                        ++answered;
                }
                ++c.done;
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!writeFailure)
                writeFailure = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> threads;
    for (auto& copy : copies)
        threads.emplace_back(worker, std::ref(*copy));
    // A cancel ends the copies at once, a request they are in the middle of too.
    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        while (!finished) {
            if (c.cancel || stop) {
                for (auto& copy : copies)
                    copy->Kill();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (std::thread& t : threads)
        t.join();
    finished = true;
    watcher.join();

    ReplayResult result;
    result.output = output.string();
    result.fields = work.size();
    result.answered = answered;
    result.cancelled = c.cancel;
    for (const auto& copy : copies)
        result.starts += copy->Starts();
    copies.clear();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    std::sort(failures.begin(), failures.end(),
              [](const ReplayFailure& a, const ReplayFailure& b) { return a.field < b.field; });
    result.failures = std::move(failures);
    WriteWholeRecord((output / "smartcar-replay.json").string(),
                     Manifest(options, source, result, started, jobs));
    return result;
}

}  // namespace smartcar

#include "replay_run.h"

#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "records/error.h"
#include "records/field_record.h"
#include "records/record_file.h"
#include "records/text_escapes.h"
#include "replay_output.h"
#include "runs/field_names.h"
#include "runs/record_outcome.h"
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

// Why a line the program answered is not a record, with the stage that refuses it, as the
// playback and the export name it; nothing when the playback's stages take it.
std::optional<std::string> RecordProblem(FieldDecoder& decoder, const std::string& line) {
    RecordOutcome outcome;
    outcome.line = line;
    DecodeRecordLine(decoder, outcome);
    if (outcome.failedStage.empty())
        return std::nullopt;
    return outcome.failedStage + ": " + outcome.error;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

struct WrittenFiles {
    std::set<std::int32_t> data, image, errors;
};

std::string HexBytes(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::string Manifest(const ReplayOptions& options, const fs::path& source,
                     const ReplayResult& result, const std::string& started, int jobs,
                     const WrittenFiles& written) {
    std::string json = "{\n  \"format\": \"smartcar-replay replay\",\n  \"version\": 2,\n";
    json += "  \"protocol\": " + std::to_string(AlgorithmProcess::kProtocol) + ",\n";
    json += "  \"program\": " + JsonString(options.command.program) + ",\n";
    if (!IsUtf8(options.command.program))
        json += "  \"program_bytes\": " + JsonString(HexBytes(options.command.program)) + ",\n";
    json += "  \"arguments\": [";
    bool allUtf8 = true;
    for (std::size_t i = 0; i < options.command.arguments.size(); ++i) {
        json += (i ? ", " : "") + JsonString(options.command.arguments[i]);
        allUtf8 = allUtf8 && IsUtf8(options.command.arguments[i]);
    }
    json += "],\n";
    if (!allUtf8) {
        json += "  \"arguments_bytes\": [";
        for (std::size_t i = 0; i < options.command.arguments.size(); ++i)
            json += (i ? ", " : "") + JsonString(HexBytes(options.command.arguments[i]));
        json += "],\n";
    }
    json += "  \"source\": " + JsonString(source.string()) + ",\n";
    // A folder named in another encoding (GBK on a card a Windows tool wrote): "source" can
    // only show it, so its bytes follow, in hexadecimal, to find it again exactly.
    if (!IsUtf8(source.string()))
        json += "  \"source_bytes\": " + JsonString(HexBytes(source.string())) + ",\n";
    json += "  \"started\": " + JsonString(started) + ",\n";
    json += "  \"finished\": " + JsonString(UtcNow()) + ",\n";
    json += "  \"jobs\": " + std::to_string(jobs) + ",\n";
    json += "  \"fields\": " + std::to_string(result.fields) + ",\n";
    json += "  \"answered\": " + std::to_string(result.answered) + ",\n";
    json += std::string("  \"cancelled\": ") + (result.cancelled ? "true" : "false") + ",\n";
    // What this replay wrote, so that a --force later removes that and nothing else.
    json += "  \"written\": {\"data\": " + JsonString(FieldList(written.data)) +
            ", \"image\": " + JsonString(FieldList(written.image)) +
            ", \"stderr\": " + JsonString(FieldList(written.errors)) + "},\n";
    const auto list = [&json](const char* name, const std::vector<ReplayFailure>& entries) {
        json += std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ReplayFailure& f = entries[i];
            json += (i ? ",\n    " : "\n    ") + std::string("{\"field\": ") +
                    std::to_string(f.field) + ", \"reason\": " + JsonString(f.reason) + "}";
        }
        json += entries.empty() ? "]" : "\n  ]";
    };
    list("failures", result.failures);
    json += ",\n";
    // Answered and written as answered, but not a record the playback decodes.
    list("undecodable", result.undecodable);
    json += "\n}\n";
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
           ", \"record\": " + (record ? JsonString(*record) : "null") +
           ", \"protocol\": " + std::to_string(AlgorithmProcess::kProtocol) + "}";
}

namespace {

constexpr const char* OutOfStepReason =
    "; which of its answers that name no field belongs to which field cannot be told (an "
    "answer that begins \"field N: \" is kept)";

// One field's outcome, held until the copy has been seen quiet after it: output that
// follows an answer makes that answer the field's failure, never the next field's.
struct Outcome {
    std::int32_t field = 0;
    std::string name;
    std::optional<std::string> record;  // the answered line with its line end, to write
    std::optional<std::string> failed;
    std::optional<std::string> undecodable;
    std::string errorOutput;
};

}  // namespace

ReplayResult ReplayRun(const ReplayOptions& options, ReplayControl* control) {
    IgnoreBrokenPipes();
    AdoptLeftBehind();
    const RunLocation location = LocateRun(options.source);
    if (const std::string problem = RunLocationProblem(location, options.source); !problem.empty())
        throw Error(problem);
    std::error_code error;
    const fs::path source = fs::weakly_canonical(fs::absolute(location.path, error), error);
    if (error)
        throw Error("Cannot use \"" + NameText(location.path) + "\": " + error.message());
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

    // The copies start in the run's folder and are sent names relative to it: a folder
    // named in bytes that are not UTF-8 (a card written by a Windows tool) cannot travel in
    // a JSON request, its files' own names can. A program named by a relative path is
    // still the one the user meant.
    AlgorithmCommand command = options.command;
    if (command.program.find('/') != std::string::npos) {
        const fs::path program = fs::absolute(command.program, error);
        if (!error)
            command.program = program.string();
    }
    command.folder = source.string();
    // Every copy started before any field: a program that cannot start is the replay's
    // failure, said once.
    std::vector<std::unique_ptr<AlgorithmProcess>> copies;
    for (int i = 0; i < jobs; ++i)
        copies.push_back(std::make_unique<AlgorithmProcess>(command, options.timeout));
    PrepareReplayOutput(options.output, options.replace);
    const fs::path output = fs::weakly_canonical(fs::absolute(options.output, error), error);
    if (error)
        throw Error("Cannot use \"" + NameText(options.output) + "\": " + error.message());
    // Said to be a replay before anything is written: one that does not finish (a full disk,
    // a kill) can be replaced with --force, its numbered files taken as its own.
    WriteWholeRecord((output / "smartcar-replay.json").string(),
                     "{\n  \"format\": \"smartcar-replay replay\",\n  \"version\": 2,\n"
                     "  \"started\": " +
                         JsonString(started) + ",\n  \"finished\": null\n}\n");

    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    bool stop = false;
    int running = static_cast<int>(copies.size());
    std::vector<ReplayFailure> failures, undecodable;
    std::size_t answered = 0;
    WrittenFiles written;
    std::exception_ptr writeFailure;
    bool madeErrors = false;
    const auto finish = [&](Outcome& o) {
        if (o.record) {
            WriteWholeRecord((output / "data" / (o.name + ".txt")).string(), *o.record);
            const std::lock_guard lock(mutex);
            written.data.insert(o.field);
        }
        if (!o.errorOutput.empty()) {
            {
                const std::lock_guard lock(mutex);
                if (!madeErrors) {
                    fs::create_directories(output / "stderr", error);
                    if (error)
                        throw Error("Cannot create \"" + NameText((output / "stderr").string()) +
                                    "\": " + error.message());
                    madeErrors = true;
                }
            }
            WriteWholeRecord((output / "stderr" / (o.name + ".txt")).string(), o.errorOutput);
            const std::lock_guard lock(mutex);
            written.errors.insert(o.field);
        }
        const std::lock_guard lock(mutex);
        if (o.failed) {
            failures.push_back({o.field, *o.failed});
        } else {
            ++answered;
            if (o.undecodable)
                undecodable.push_back({o.field, *o.undecodable});
        }
        ++c.done;
    };
    const auto stopping = [&] {
        const std::lock_guard lock(mutex);
        return stop || c.cancel;
    };
    // An answer taken back: the copy that gave it was found out of step afterwards.
    const auto takeBack = [&](std::int32_t field, const std::string& reason) {
        const std::lock_guard lock(mutex);
        if (written.data.count(field) == 0)
            return;  // it failed already
        // A record that stays would be taken for the program's answer: not removed, the
        // replay cannot go on (and the manifest keeps it as written, for --force).
        const fs::path record = output / "data" / (FormatFieldNumber(field) + ".txt");
        std::error_code error;
        if (!fs::remove(record, error) && error)
            throw Error("Cannot remove \"" + NameText(record.string()) + "\": " + error.message());
        written.data.erase(field);
        --answered;
        std::erase_if(undecodable, [field](const ReplayFailure& u) { return u.field == field; });
        failures.push_back({field, reason});
    };
    const auto worker = [&](AlgorithmProcess& copy) {
        FieldDecoder decoder;
        std::optional<Outcome> held;
        // The fields this copy answered without naming them since it last started: should it
        // turn out to have answered more lines than it was asked for, which of them belongs
        // to which field cannot be told.
        std::vector<std::int32_t> unnamed;
        int starts = copy.Starts();
        // Found out of step at FIELD: what it answered before without naming the field may
        // each be the answer to the field before, so none of it is kept.
        const auto outOfStep = [&](std::int32_t at) {
            for (const std::int32_t field : unnamed)
                takeBack(field, "the program was found out of step at field " + std::to_string(at) +
                                    OutOfStepReason);
            unnamed.clear();
        };
        // The field before is done once the copy is seen quiet after its answer.
        const auto settle = [&] {
            if (!held)
                return;
            if (!copy.Quiet()) {
                outOfStep(held->field);
                held->record.reset();
                held->undecodable.reset();
                held->failed = "the program wrote more after its answer";
            }
            finish(*held);
            held.reset();
        };
        try {
            for (std::size_t i; !stopping() && (i = next++) < work.size();) {
                const auto [field, files] = work[i];
                Outcome o{field, FormatFieldNumber(field), {}, {}, {}, {}};
                const std::string record = "data/" + o.name + ".txt";
                const std::string picture = "image/" + o.name + ".bmp";
                const fs::path recordPath = source / record, picturePath = source / picture;
                if (files.record) {
                    if (const auto problem = RunFileProblem(source, recordPath); !problem.empty())
                        o.failed = "the record " + record + " cannot be read: " + problem;
                }
                settle();
                if (o.failed) {
                    finish(o);
                    continue;
                }
                if (files.picture) {
                    if (const auto problem = LinkOrCopyPicture(
                            source.string(), picturePath.string(), (output / picture).string());
                        !problem.empty()) {
                        o.failed = "the picture " + picture + " cannot be read: " + problem;
                        finish(o);
                        continue;
                    }
                    const std::lock_guard lock(mutex);
                    written.image.insert(field);
                }
                const AlgorithmAnswer answer = copy.Ask(
                    ReplayRequest(field, files.picture ? std::optional(picture) : std::nullopt,
                                  files.record ? std::optional(record) : std::nullopt),
                    field);
                if (c.cancel)
                    break;
                if (copy.Starts() != starts) {
                    starts = copy.Starts();
                    unnamed.clear();
                }
                if (answer.outOfStep)
                    outOfStep(field);
                if (answer.kind != AlgorithmAnswer::Kind::Failed && !answer.named)
                    unnamed.push_back(field);
                if (answer.kind == AlgorithmAnswer::Kind::Line) {
                    // The line is what the car would have logged: written as answered, and
                    // said where the playback cannot decode it.
                    o.undecodable = RecordProblem(decoder, answer.text);
                    o.record = answer.text + (files.record ? RecordLineEnd(recordPath.string())
                                                           : std::string("\r\n"));
                } else {
                    o.failed = answer.text;
                }
                o.errorOutput = answer.errorOutput;
                held = std::move(o);
            }
            settle();
            if (!c.cancel && !copy.Finish() && copy.Starts() == starts) {
                for (const std::int32_t field : unnamed)
                    takeBack(field, "the program answered more lines than it was asked for" +
                                        std::string(OutOfStepReason));
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!writeFailure)
                writeFailure = std::current_exception();
            stop = true;
        }
        const std::lock_guard lock(mutex);
        --running;
    };
    // A cancel (or a worker's failure) ends the copies at once, a request they are in the
    // middle of too.
    bool over = false;
    const auto end = [&c, &over] {
        {
            const std::lock_guard hold(c.lock);
            over = true;
        }
        c.wake.notify_all();
    };
    std::thread watcher([&] {
        std::unique_lock hold(c.lock);
        c.wake.wait(hold, [&] { return over || c.cancel.load(); });
        hold.unlock();
        const std::lock_guard lock(mutex);
        if (running > 0)
            for (auto& copy : copies)
                copy->Kill();
    });
    std::vector<std::thread> threads;
    for (auto& copy : copies)
        threads.emplace_back([&, copy = copy.get()] {
            worker(*copy);
            if (stopping())
                end();
        });
    for (std::thread& t : threads)
        t.join();
    end();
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
    const auto byField = [](const ReplayFailure& a, const ReplayFailure& b) {
        return a.field < b.field;
    };
    std::sort(failures.begin(), failures.end(), byField);
    std::sort(undecodable.begin(), undecodable.end(), byField);
    result.failures = std::move(failures);
    result.undecodable = std::move(undecodable);
    WriteWholeRecord((output / "smartcar-replay.json").string(),
                     Manifest(options, source, result, started, jobs, written));
    return result;
}

}  // namespace smartcar

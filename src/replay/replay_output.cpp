#include "replay_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "records/error.h"
#include "records/output_file.h"
#include "records/record_file.h"
#include "records/shared_file.h"
#include "records/text_escapes.h"
#include "runs/field_names.h"
#include "unique_fd.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;

constexpr const char* kManifest = "smartcar-replay.json";
constexpr const char* kFormat = "smartcar-replay replay";
// The largest manifest read back: a million fields' failures with their reasons.
constexpr std::size_t kLongestManifest = 256u << 20;
// Deeper than a replay's description ever is: refused before it is parsed, as a parser's
// cost in nesting is its own.
constexpr int kDeepestManifest = 8;

// How deep the brackets of a JSON text nest, strings passed over.
int Nesting(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool Inside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;  // a trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

fs::path Real(const fs::path& path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path() : real;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Where an open descriptor's file is, as the system found it.
fs::path PathOf(int fd) {
    std::error_code error;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
}

Error CannotUse(const std::string& name, const std::string& why) {
    return Error("Cannot use \"" + NameText(name) + "\": " + why);
}

// Why a regular-file reader of records/ refused a file, in words.
std::string ReadProblem(int code) {
    if (code == kNotARegularFile)
        return "not a regular file";
    if (code == kTooLarge)
        return "larger than a replay's description can be";
    return std::strerror(code);
}

// What the earlier replay in output says it wrote: each folder's numbered files, as ranges.
// A description without the lists (from before they were kept, or of a replay that did not
// finish) names none: its folders' numbered files are taken, as a replay writes nothing else
// there.
struct Written {
    bool listed = false;
    std::vector<NumberRange> data, image, errors;
};

Written ReadWritten(const fs::path& output) {
    const std::string path = (output / kManifest).string();
    std::string bytes;
    if (const int code = ReadRegularFile(path, kLongestManifest, bytes))
        throw CannotUse(path, ReadProblem(code));
    if (Nesting(bytes) > kDeepestManifest)
        throw CannotUse(path, "not a replay's description: nested too deep");
    nlohmann::json manifest;
    try {
        // Only what says what it is and what it wrote is kept: the failures' list of a long
        // run is passed over, not built.
        manifest = nlohmann::json::parse(
            bytes, [](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                if (depth == 1 && event == nlohmann::json::parse_event_t::key)
                    return parsed == "format" || parsed == "written";
                return true;
            });
    } catch (const nlohmann::json::exception& error) {
        throw CannotUse(path, std::string("not a replay's description: ") + error.what());
    }
    if (!manifest.is_object() || manifest.value("format", nlohmann::json()) != kFormat)
        throw CannotUse(path, "not a replay's description");
    Written written;
    const auto found = manifest.find("written");
    if (found == manifest.end())
        return written;
    try {
        written.listed = true;
        written.data = ReadFieldList(found->at("data").get<std::string>());
        written.image = ReadFieldList(found->at("image").get<std::string>());
        written.errors = ReadFieldList(found->at("stderr").get<std::string>());
    } catch (const nlohmann::json::exception& error) {
        throw CannotUse(path, std::string("its list of files cannot be read: ") + error.what());
    } catch (const Error& error) {
        throw CannotUse(path, std::string("its list of files cannot be read: ") + error.what());
    }
    return written;
}

bool Listed(const std::vector<NumberRange>& ranges, std::int32_t field) {
    const auto at =
        std::upper_bound(ranges.begin(), ranges.end(), field,
                         [](std::int32_t f, const NumberRange& r) { return f < r.first; });
    return at != ranges.begin() && field <= std::prev(at)->last;
}

void RemoveFile(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error("Cannot remove \"" + NameText(path.string()) + "\": " + std::strerror(errno));
}

void RemoveEarlierReplay(const fs::path& output) {
    const Written written = ReadWritten(output);
    const std::tuple<const char*, const char*, const std::vector<NumberRange>*> folders[] = {
        {"data", ".txt", &written.data},
        {"image", ".bmp", &written.image},
        {"stderr", ".txt", &written.errors}};
    // The files there, each removed where the description lists it: the cost follows the
    // folder, whatever ranges a description names.
    for (const auto& [folder, extension, ranges] : folders) {
        std::error_code error;
        for (fs::directory_iterator e(output / folder, error), end; !error && e != end;
             e.increment(error)) {
            const auto field = FieldNumberOfName(e->path().filename().string(), extension);
            if (field && !e->is_directory(error) && (!written.listed || Listed(*ranges, *field)))
                RemoveFile(e->path());
        }
    }
    RemoveFile(output / kManifest);
}

}  // namespace

void CheckReplayOutput(const std::string& output, const std::string& sourceRun, bool replace) {
    const fs::path out = Real(output);
    if (out.empty())
        throw CannotUse(output, "its path cannot be followed");
    const fs::path source = Real(sourceRun);
    if (source.empty())
        throw CannotUse(sourceRun, "its path cannot be followed");
    if (Inside(out, source))
        throw Error("The replay's folder \"" + NameText(output) +
                    "\" is inside the run it replays; choose a folder outside it");
    std::error_code error;
    const fs::file_status status = fs::status(out, error);
    if (!fs::exists(status))
        return;
    if (!fs::is_directory(status))
        throw Error("\"" + NameText(output) + "\" is not a folder");
    for (const char* part : {"data", "image"}) {
        if (fs::is_directory(out / "d" / part, error))
            throw Error("\"" + NameText(output) +
                        "\" holds a run in its d/ folder; choose a folder of its own");
    }
    // Whatever a replay writes there must be in the folder itself: a link would carry the
    // writes (and a --force's removals) somewhere else, the source run's own files perhaps.
    for (const char* part : {"data", "image", "stderr"}) {
        const fs::file_status own = fs::symlink_status(out / part, error);
        if (fs::is_symlink(own))
            throw Error("\"" + NameText((out / part).string()) +
                        "\" is a link; a replay writes only into folders of its own");
        if (fs::exists(own) && !fs::is_directory(own))
            throw Error("\"" + NameText((out / part).string()) + "\" is not a folder");
        // The same folder by another path too (a bind mount), and the run itself in it.
        if (fs::exists(own) && (SameFile(out / part, source / part) ||
                                SameFile(out / part, source) || Inside(source, Real(out / part))))
            throw Error("\"" + NameText((out / part).string()) +
                        "\" is the run's own folder; a replay never writes there");
    }
    const bool empty = fs::is_empty(out, error);
    if (error)
        throw Error("Cannot read \"" + NameText(output) + "\": " + error.message());
    if (empty)
        return;
    if (!replace)
        throw Error("The folder \"" + NameText(output) +
                    "\" is not empty; give --force to replay into it");
    const fs::file_status manifest = fs::symlink_status(out / kManifest, error);
    if (!fs::exists(manifest))
        throw Error("The folder \"" + NameText(output) + "\" holds no " + kManifest +
                    ": it is not an earlier replay, and nothing in it is removed");
    // Its own description only: a link could lend it another folder's list of files.
    if (fs::is_symlink(manifest))
        throw CannotUse((out / kManifest).string(), "a link, not a replay's own description");
    ReadWritten(out);
}

void PrepareReplayOutput(const std::string& output, bool replace) {
    std::error_code error;
    const fs::path out = fs::absolute(output, error);
    if (replace && fs::exists(fs::symlink_status(out / kManifest, error)))
        RemoveEarlierReplay(out);
    for (const char* folder : {"", "data", "image"}) {
        fs::create_directories(out / folder, error);
        if (error)
            throw Error("Cannot create \"" + NameText((out / folder).string()) +
                        "\": " + error.message());
    }
}

void WriteWholeRecord(const std::string& path, std::string_view bytes) {
    // Not synced each: a replay is made again in seconds, and a sync a field would cost
    // more than the program's work.
    WriteWholeFile(path, bytes, false);
}

namespace {

// The run's file at path opened for reading when it is a regular file inside the run;
// else no descriptor and why.
UniqueFd OpenRunFile(const std::string& run, const std::string& path, std::string& problem) {
    int code = 0;
    UniqueFd fd(OpenRegularFile(path, code));
    if (!fd.Open()) {
        problem = ReadProblem(code);
    } else if (!Inside(PathOf(fd.Get()), Real(run))) {
        // The file opened, wherever a link on its path (its own name or a folder's) led.
        problem = "a link to a file outside the run";
        fd.Reset();
    }
    return fd;
}

}  // namespace

std::string RunFileProblem(const std::string& run, const std::string& path) {
    std::string problem;
    OpenRunFile(run, path, problem);
    return problem;
}

std::string LinkOrCopyPicture(const std::string& run, const std::string& source,
                              const std::string& target) {
    // The file checked is the file passed on: opened once, looked at through its descriptor,
    // linked or copied from it, so that a name swapped meanwhile changes nothing.
    std::string problem;
    const UniqueFd fd = OpenRunFile(run, source, problem);
    if (!fd.Open())
        return problem;
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            break;
        ::unlink(target.c_str());
    }
    // No links here (another file system): a copy, written whole.
    OutputFile copy(target);
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd.Get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Error("Cannot read \"" + NameText(source) + "\": " + std::strerror(errno));
        copy.Stream().write(buffer, got);
    }
    copy.Commit(true, false);
    return {};
}

std::string RecordLineEnd(const std::string& path) {
    int code = 0;
    const UniqueFd fd(OpenRegularFile(path, code));
    if (!fd.Open())
        return "\r\n";
    char buffer[1024];
    std::size_t have = 0;
    const char* ending = "\r\n";
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::string_view part(buffer, static_cast<std::size_t>(got));
        if (const auto at = part.find_first_of("\r\n"); at != std::string_view::npos) {
            if (part[at] == '\n') {
                ending = "\n";
            } else if (at + 1 < part.size()) {
                ending = part[at + 1] == '\n' ? "\r\n" : "\r";
            } else {
                char next = 0;
                ending = ::read(fd.Get(), &next, 1) == 1 && next == '\n' ? "\r\n" : "\r";
            }
            break;
        }
        have += part.size();
        if (have > 64 * 1024)
            break;
    }
    return ending;
}

std::string FieldList(const std::set<std::int32_t>& fields) {
    std::string text;
    for (auto at = fields.begin(); at != fields.end();) {
        const std::int32_t first = *at;
        std::int32_t last = first;
        while (++at != fields.end() && std::int64_t{*at} == std::int64_t{last} + 1)
            last = *at;
        text += (text.empty() ? "" : ",") + std::to_string(first);
        if (last != first)
            text += ".." + std::to_string(last);
    }
    return text;
}

std::vector<NumberRange> ReadFieldList(const std::string& text) {
    std::vector<NumberRange> ranges;
    const auto refused = [&text] {
        return Error("\"" + NameText(text) + "\" is not a list of field numbers");
    };
    const auto number = [&](std::string_view digits) {
        std::int32_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            throw refused();
        return value;
    };
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto dots = part.find("..");
        const std::int32_t first = number(part.substr(0, dots));
        const std::int32_t last =
            dots == std::string_view::npos ? first : number(part.substr(dots + 2));
        if (last < first || (!ranges.empty() && first <= ranges.back().last))
            throw refused();
        ranges.push_back({first, last});
    }
    return ranges;
}

}  // namespace smartcar

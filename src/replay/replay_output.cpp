#include "replay_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// What the earlier replay in output says it wrote: each folder's numbered files. A
// description from before the lists were kept names none: its folders' numbered files
// are taken, as that version wrote nothing else there.
struct Written {
    bool listed = false;
    std::set<std::int32_t> data, image, errors;
};

Written ReadWritten(const fs::path& output) {
    nlohmann::json manifest;
    try {
        std::string bytes;
        if (const int code =
                ReadRegularFile((output / kManifest).string(), kLongestManifest, bytes))
            throw CannotUse((output / kManifest).string(), ReadProblem(code));
        manifest = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& error) {
        throw CannotUse((output / kManifest).string(),
                        std::string("not a replay's description: ") + error.what());
    }
    if (!manifest.is_object() || manifest.value("format", nlohmann::json()) != kFormat)
        throw CannotUse((output / kManifest).string(), "not a replay's description");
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
        throw CannotUse((output / kManifest).string(),
                        std::string("its list of files cannot be read: ") + error.what());
    }
    return written;
}

void RemoveFile(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error("Cannot remove \"" + NameText(path.string()) + "\": " + std::strerror(errno));
}

void RemoveEarlierReplay(const fs::path& output) {
    const Written written = ReadWritten(output);
    const std::tuple<const char*, const char*, const std::set<std::int32_t>*> folders[] = {
        {"data", ".txt", &written.data},
        {"image", ".bmp", &written.image},
        {"stderr", ".txt", &written.errors}};
    for (const auto& [folder, extension, fields] : folders) {
        if (written.listed) {
            for (const std::int32_t field : *fields)
                RemoveFile(output / folder / (FormatFieldNumber(field) + extension));
            continue;
        }
        std::error_code error;
        for (fs::directory_iterator e(output / folder, error), end; !error && e != end;
             e.increment(error)) {
            if (FieldNumberOfName(e->path().filename().string(), extension) &&
                !e->is_directory(error))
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
        if (fs::exists(own) && Real(out / part) == Real(source / part))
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

std::string RunFileProblem(const std::string& run, const std::string& path) {
    int code = 0;
    const UniqueFd fd(OpenRegularFile(path, code));
    if (!fd.Open())
        return ReadProblem(code);
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        !Inside(Real(path), Real(run)))
        return "a link to a file outside the run";
    return {};
}

void LinkOrCopyPicture(const std::string& source, const std::string& target) {
    // The file itself, not a link that names it.
    std::error_code error;
    const fs::path real = fs::canonical(source, error);
    if (error)
        throw Error("Cannot read \"" + NameText(source) + "\": " + error.message());
    if (::link(real.c_str(), target.c_str()) == 0)
        return;
    if (errno == EEXIST) {
        ::unlink(target.c_str());
        if (::link(real.c_str(), target.c_str()) == 0)
            return;
    }
    fs::copy_file(real, target, fs::copy_options::overwrite_existing, error);
    if (error)
        throw Error("Cannot write \"" + NameText(target) + "\": " + error.message());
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

std::set<std::int32_t> ReadFieldList(const std::string& text) {
    std::set<std::int32_t> fields;
    std::istringstream in(text);
    std::string part;
    const auto number = [&text](const std::string& digits) {
        std::size_t used = 0;
        long long value = 0;
        try {
            value = std::stoll(digits, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != digits.size() || value < INT32_MIN || value > INT32_MAX)
            throw Error("\"" + NameText(text) + "\" is not a list of field numbers");
        return static_cast<std::int32_t>(value);
    };
    while (std::getline(in, part, ',')) {
        const auto dots = part.find("..");
        const std::int32_t first = number(part.substr(0, dots));
        const std::int32_t last = dots == std::string::npos ? first : number(part.substr(dots + 2));
        if (last < first || std::int64_t{last} - first > 100'000'000)
            throw Error("\"" + NameText(text) + "\" is not a list of field numbers");
        for (std::int64_t f = first; f <= last; ++f)
            fields.insert(static_cast<std::int32_t>(f));
    }
    return fields;
}

}  // namespace smartcar

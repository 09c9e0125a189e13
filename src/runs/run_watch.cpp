#include "run_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "field_names.h"
#include "records/picture_header.h"
#include "records/record_file.h"
#include "records/shared_file.h"

namespace smartcar {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file by its field and kind: pictures after records of the same field.
using FileKey = std::pair<std::int32_t, bool>;

struct Seen {
    std::int64_t size = -1;
    std::int64_t mtime = 0;  // nanoseconds
    bool landed = false;
    bool closed = false;  // its writer closed it or moved it in since it last changed
    Clock::time_point changed{};
    bool atStart = false;  // there when the watch began: taken as it stands
};

bool StatOf(const std::string& path, std::int64_t& size, std::int64_t& mtime) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    mtime = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// The file's first bytes, when no writer holds it locked; none while one does or when it
// cannot be read.
std::optional<std::string> Head(const std::string& path, std::size_t most) {
    SharedReadFile file(path);
    if (file.Error() != 0)
        return std::nullopt;
    std::string text(most, '\0');
    std::size_t got = 0;
    while (got < most) {
        const long n = file.Read(text.data() + got, most - got);
        if (n <= 0) {
            if (n < 0)
                return std::nullopt;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

}  // namespace

struct RunWatcher::State {
    std::string folder;
    WatchOptions options;
    Landed landed;
    News news;
    Known known;
    int wake = -1;               // an eventfd that ends the wait when the watcher stops
    std::promise<void> started;  // kept once the watches are set and the folders listed
};

bool RunWatcher::NoticesServe(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x517B:      // SMB
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9p: WSL 2's Windows drives
        case 0x53464846:  // WSL 1's Windows drives (drvfs)
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
        case 0x47504653:  // GPFS
        case 0x0BD00BD0:  // Lustre
        case 0x6B414653:  // AFS
        case 0xAAD7AAEA:  // PanFS
        case 0x5346414F:  // OpenAFS
        case 0x013111A8:  // IBRIX
        case 0x19830326:  // FhGFS / BeeGFS
        case 0x00C36400:  // CephFS
            return false;
        default:
            return true;
    }
}

namespace {

class Watching {
  public:
    Watching(const RunWatcher::State& state, std::atomic<bool>& notices)
        : s_(state), notices_(notices), root_(state.folder) {}

    // `started` is kept once the watches are set and the folders listed: what is there
    // then is "at the start".
    void Run(std::stop_token stop, std::promise<void>& started) {
        stop_ = stop;
        bool useNotices = s_.options.mode == WatchOptions::Mode::Notices ||
                          (s_.options.mode == WatchOptions::Mode::Automatic &&
                           RunWatcher::NoticesServe(s_.folder));
        if (useNotices) {
            inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            useNotices = inotify_ >= 0 && AddWatches();
        }
        notices_.store(useNotices);
        useNotices_ = useNotices;
        Say(useNotices ? WatchNews::Notices : WatchNews::Polling);
        Scan(true);
        started.set_value();
        auto nextPoll = Clock::now() + s_.options.poll;
        while (!stop.stop_requested()) {
            // Pending files are looked at often; otherwise the wait is for a notice, the
            // next listing, or the end.
            auto wait =
                pending_.empty() ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(15);
            if (!useNotices || gone_) {
                wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          nextPoll - Clock::now()));
            }
            std::array<pollfd, 2> fds{pollfd{s_.wake, POLLIN, 0}, pollfd{inotify_, POLLIN, 0}};
            const int count = useNotices && inotify_ >= 0 ? 2 : 1;
            ::poll(fds.data(), static_cast<nfds_t>(count),
                   static_cast<int>(std::max<std::int64_t>(0, wait.count())));
            if (stop.stop_requested())
                break;
            if (count == 2 && (fds[1].revents & POLLIN) != 0)
                ReadNotices();
            if ((!useNotices || gone_) && Clock::now() >= nextPoll) {
                const auto started = Clock::now();
                CheckFolder();
                if (!gone_)
                    Scan(false);
                // A listing of a very large folder is not repeated back to back.
                nextPoll = Clock::now() +
                           std::max<Clock::duration>(s_.options.poll, 4 * (Clock::now() - started));
                if (useNotices && !gone_ && watches_.empty())
                    AddWatches();
            }
            LookAtPending();
        }
        if (inotify_ >= 0)
            ::close(inotify_);
    }

  private:
    void Say(WatchNews news) {
        if (s_.news)
            s_.news(news);
    }

    std::string PathOf(const FileKey& key) const {
        return (root_ / (key.second ? "image" : "data") /
                (FormatFieldNumber(key.first) + (key.second ? ".bmp" : ".txt")))
            .string();
    }

    bool AddWatches() {
        watches_.clear();
        constexpr std::uint32_t kFiles = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO |
                                         IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                                         IN_MOVE_SELF;
        for (const bool picture : {false, true}) {
            const int wd = ::inotify_add_watch(
                inotify_, (root_ / (picture ? "image" : "data")).c_str(), kFiles);
            if (wd >= 0)
                watches_[wd] = picture;
        }
        // The run folder itself: data/ or image/ made later, the folder moved or deleted.
        rootWatch_ = ::inotify_add_watch(inotify_, root_.c_str(),
                                         IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
        return rootWatch_ >= 0;
    }

    void ReadNotices() {
        alignas(inotify_event) char buffer[64 * 1024];
        bool rescan = false;
        for (;;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + e->len;
                if ((e->mask & IN_Q_OVERFLOW) != 0) {
                    rescan = true;  // too many at once: the folders say what is there
                    continue;
                }
                if (e->wd == rootWatch_) {
                    if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                        Gone();
                    } else if (e->len > 0) {
                        const std::string name = e->name;
                        if (name == "data" || name == "image") {
                            AddWatches();
                            rescan = true;
                        }
                    }
                    continue;
                }
                const auto w = watches_.find(e->wd);
                if (w == watches_.end())
                    continue;
                if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                    watches_.erase(w);
                    CheckFolder();
                    continue;
                }
                if (e->len == 0)
                    continue;
                const bool picture = w->second;
                const auto field = FieldNumberOfName(e->name, picture ? ".bmp" : ".txt");
                if (!field)
                    continue;
                const FileKey key{*field, picture};
                if ((e->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                    // Gone for good only if it is not there again (moved back, written anew).
                    std::int64_t size = 0, mtime = 0;
                    if (!StatOf(PathOf(key), size, mtime))
                        Went(key);
                    continue;
                }
                Seen& seen = seen_[key];
                const bool closed = (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
                // A notice about a file as it was when it landed (read late, after the file
                // was looked at and taken) is not news.
                if (seen.landed && !pending_.contains(key)) {
                    std::int64_t size = 0, mtime = 0;
                    if (!StatOf(PathOf(key), size, mtime) ||
                        (size == seen.size && mtime == seen.mtime))
                        continue;
                }
                if (!closed)
                    seen.changed = Clock::now();
                seen.closed = closed;
                pending_.insert(key);
            }
        }
        if (rescan)
            Scan(false);
    }

    void CheckFolder() {
        std::error_code error;
        const bool there = fs::is_directory(root_, error);
        if (!there && !gone_) {
            Gone();
        } else if (there && gone_) {
            gone_ = false;
            Say(WatchNews::Back);
        }
    }

    void Gone() {
        if (gone_)
            return;
        gone_ = true;
        watches_.clear();
        pending_.clear();
        Say(WatchNews::Gone);
    }

    // What the folders hold now against what was seen: new and changed files are pending,
    // and files seen before that are not there any more have gone.
    void Scan(bool first) {
        std::vector<FileKey> fresh;
        std::set<FileKey> listed;
        bool listedAll = true;
        for (const bool picture : {false, true}) {
            std::error_code error;
            for (fs::directory_iterator entry(root_ / (picture ? "image" : "data"), error), end;
                 !error && entry != end; entry.increment(error)) {
                // A watcher ended while it lists a long folder ends at once.
                if (stop_.stop_requested())
                    return;
                const auto field =
                    FieldNumberOfName(entry->path().filename().string(), picture ? ".bmp" : ".txt");
                if (!field)
                    continue;
                const FileKey key{*field, picture};
                // The first record there tells whether this run's logger ends its lines.
                if (first && !picture && !probed_) {
                    probed_ = true;
                    const RecordOutcome probe = DecodeRecordFile(decoder_, entry->path().string());
                    if (probe.line && !probe.line->empty())
                        lines_ = probe.lineEnded ? LineEnds::Yes : LineEnds::No;
                }
                // At the start, with notices to tell every later change, a file the model
                // already holds needs nothing: not looked at, not remembered (a run of a
                // million fields starts at once and costs no memory here).
                if (first && useNotices_ && !s_.options.existing && s_.known &&
                    s_.known(key.first, key.second))
                    continue;
                if (!first)
                    listed.insert(key);
                std::int64_t size = 0, mtime = 0;
                if (!StatOf(entry->path().string(), size, mtime))
                    continue;
                auto [at, added] = seen_.try_emplace(key);
                Seen& seen = at->second;
                if (!added && seen.size == size && seen.mtime == mtime)
                    continue;
                // At the start, what is there is taken as landed unless it is to land first
                // or is not known to whoever asked.
                if (first && !s_.options.existing &&
                    (!s_.known || s_.known(key.first, key.second))) {
                    seen = {size, mtime, true, false, Clock::now()};
                    continue;
                }
                if (!added && !first)
                    seen.closed = false;
                seen.atStart = first;
                seen.size = size;
                seen.mtime = mtime;
                seen.changed = Clock::now();
                fresh.push_back(key);
            }
            listedAll = listedAll && !error;
        }
        pending_.insert(fresh.begin(), fresh.end());
        if (!first && listedAll) {
            std::vector<FileKey> went;
            for (const auto& [key, seen] : seen_) {
                if (!listed.contains(key))
                    went.push_back(key);
            }
            for (const FileKey& key : went)
                Went(key);
        }
    }

    // A file that is not there any more: forgotten, and said to be gone if it had landed
    // (or was known from before), never decoded again.
    void Went(const FileKey& key) {
        pending_.erase(key);
        const auto at = seen_.find(key);
        const bool landed = (at != seen_.end() && at->second.landed) ||
                            (at == seen_.end() && s_.known && s_.known(key.first, key.second));
        if (at != seen_.end())
            seen_.erase(at);
        if (!landed || !s_.landed)
            return;
        Landing landing;
        landing.field = key.first;
        landing.picture = key.second;
        landing.gone = true;
        s_.landed(landing);
    }

    // Each pending file that has landed goes out, in field order.
    void LookAtPending() {
        const auto now = Clock::now();
        std::vector<FileKey> done, went;
        for (const FileKey& key : pending_) {
            Seen& seen = seen_[key];
            const std::string path = PathOf(key);
            std::int64_t size = 0, mtime = 0;
            if (!StatOf(path, size, mtime)) {
                went.push_back(key);  // gone before it landed, or after
                continue;
            }
            if (size != seen.size || mtime != seen.mtime) {
                seen.size = size;
                seen.mtime = mtime;
                if (!seen.closed)
                    seen.changed = now;
            }
            const bool settled = now - seen.changed >= s_.options.settle;
            Landing landing;
            landing.field = key.first;
            landing.picture = key.second;
            if (key.second) {
                const auto head = Head(path, 6);
                if (!head)
                    continue;  // a writer holds it: wait quietly
                bool complete = seen.closed || settled;
                if (!complete && head->size() >= 6 && (*head)[0] == 'B' && (*head)[1] == 'M') {
                    std::uint32_t declared = 0;
                    for (int b = 5; b >= 2; --b)
                        declared = declared << 8 |
                                   static_cast<unsigned char>((*head)[static_cast<std::size_t>(b)]);
                    complete = declared > 0 && static_cast<std::uint64_t>(size) >= declared;
                }
                if (!complete)
                    continue;
                landing.problem = PictureHeaderProblem(path);
            } else {
                // One read judges the record and decodes it; a write during that read (the
                // size or time moved) makes it wait for the next look.
                landing.outcome = DecodeRecordFile(decoder_, path);
                if (landing.outcome.readCode == kFileInUse)
                    continue;  // a writer holds it: wait quietly
                if (landing.outcome.readCode == ENOENT) {
                    went.push_back(key);
                    continue;
                }
                std::int64_t sizeAfter = 0, mtimeAfter = 0;
                if (!StatOf(path, sizeAfter, mtimeAfter)) {
                    went.push_back(key);
                    continue;
                }
                if (sizeAfter != size || mtimeAfter != mtime) {
                    seen.size = sizeAfter;
                    seen.mtime = mtimeAfter;
                    seen.changed = now;
                    seen.closed = false;
                    continue;
                }
                if (landing.outcome.line && !landing.outcome.lineEnded && !seen.atStart) {
                    // A line still being written has no end yet. A logger that ends its
                    // lines gets the long wait, then the record is failing, not half shown;
                    // one that does not is judged as a picture is.
                    if (lines_ != LineEnds::No) {
                        if (now - seen.changed < s_.options.cutLine)
                            continue;
                        landing.outcome.failedStage = "ReadRecordLine";
                        landing.outcome.error = "Line not complete";
                        if (lines_ == LineEnds::Unknown && ++cutInARow_ >= 3)
                            lines_ = LineEnds::No;  // three in a row and never an end: its way
                    } else if (!seen.closed && !settled) {
                        continue;
                    }
                } else if (landing.outcome.lineEnded) {
                    lines_ = LineEnds::Yes;
                }
                landing.decoder = &decoder_;
            }
            seen.landed = true;
            seen.closed = false;
            seen.atStart = false;
            done.push_back(key);
            if (s_.landed)
                s_.landed(landing);
        }
        for (const FileKey& key : done)
            pending_.erase(key);
        for (const FileKey& key : went)
            Went(key);
    }

    const RunWatcher::State& s_;
    std::atomic<bool>& notices_;
    fs::path root_;
    int inotify_ = -1;
    int rootWatch_ = -1;
    std::map<int, bool> watches_;  // descriptor: whether it is image/
    std::map<FileKey, Seen> seen_;
    std::set<FileKey> pending_;
    bool gone_ = false;
    bool useNotices_ = false;
    std::stop_token stop_;
    // Whether this run's logger ends its lines: as the first record there at the start
    // does, or the first that lands with an end; while unknown it is assumed, until three
    // records in a row stayed without an end.
    enum class LineEnds { Unknown, Yes, No } lines_ = LineEnds::Unknown;
    bool probed_ = false;
    int cutInARow_ = 0;
    FieldDecoder decoder_;
};

}  // namespace

RunWatcher::RunWatcher(std::string folder, WatchOptions options, Landed landed, News news,
                       Known known)
    : state_(std::make_unique<State>()) {
    state_->folder = std::move(folder);
    state_->options = options;
    state_->landed = std::move(landed);
    state_->news = std::move(news);
    state_->known = std::move(known);
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::future<void> ready = state_->started.get_future();
    thread_ = std::jthread([this](std::stop_token stop) {
        Watching watching(*state_, notices_);
        watching.Run(stop, state_->started);
    });
    if (!options.startInBackground)
        ready.wait();
}

RunWatcher::~RunWatcher() {
    thread_.request_stop();
    const std::uint64_t one = 1;
    if (state_->wake >= 0) {
        [[maybe_unused]] const auto written = ::write(state_->wake, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    if (state_->wake >= 0)
        ::close(state_->wake);
}

}  // namespace smartcar

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "record_outcome.h"

namespace smartcar {

// What a watcher has to say besides its landings.
enum class WatchNews {
    Notices,  // changes are found by the file system's notices
    Polling,  // changes are found by listing the folders (see WatchOptions)
    Gone,     // the run folder went away: deleted, moved or unmounted
    Back,     // it is there again
};

// A record or picture file of a run that has landed: its writer is done with it.
struct Landing {
    std::int32_t field = 0;
    bool picture = false;
    // A record: what it gave, as the survey decodes it, and the decoder after it (valid
    // during the call only).
    RecordOutcome outcome;
    const FieldDecoder* decoder = nullptr;
    // A picture: why it is refused; empty when it is fine.
    std::string problem;
    // The file went away (deleted or moved off) after it had landed, or was known: its
    // field has no such file any more. Nothing else is set.
    bool gone = false;
};

struct WatchOptions {
    // Notices: the file system's own change notices (inotify), where they come. Poll: the
    // folders listed over and over, for network mounts, FUSE and the Windows drives under
    // WSL, whose changes made elsewhere send none. Automatic: notices where the folder's
    // file system is a local one (see NoticesServe), the poll elsewhere.
    enum class Mode { Automatic, Notices, Poll } mode = Mode::Automatic;
    std::chrono::milliseconds poll{500};
    // A picture that no writer holds locked has landed when its writer closed it or moved
    // it into place, when it is as long as its header says, or else when its size and time
    // have stayed the same this long. A record has landed when its line has ended (read,
    // judged and decoded in one read, its size and time the same before and after it); or,
    // for a logger that does not end its lines, as a picture does.
    std::chrono::milliseconds settle{200};
    // A record whose line has not ended, of a logger that ends its lines, waits this long
    // unchanged; then it lands as failing ("Line not complete"), never as a half row that
    // happens to decode.
    std::chrono::milliseconds cutLine{2000};
    // Files there at the start land first, in field order; without, only what changes
    // after the start (and what `known` does not know) lands.
    bool existing = false;
    // The constructor returns once the folders are listed, so that what is written after it
    // is "after the start"; a window that must not wait for a listing of a million files
    // starts it in the background instead (with `known`, nothing there is missed).
    bool startInBackground = false;
};

// Watches a run folder's data/ and image/ on a thread of its own and calls `landed` there
// for each file as it lands, in the order they land; a file written again lands again.
// `news` hears which way changes are found, and when the folder goes away or comes back. A file a
// writer keeps locked is waited for quietly.
class RunWatcher {
  public:
    using Landed = std::function<void(const Landing&)>;
    using News = std::function<void(WatchNews)>;
    // Whether the files of a field are already known (to a model surveyed before): those
    // there at the start do not land again unless they change.
    using Known = std::function<bool(std::int32_t field, bool picture)>;

    RunWatcher(std::string folder, WatchOptions options, Landed landed, News news = {},
               Known known = {});
    ~RunWatcher();
    RunWatcher(const RunWatcher&) = delete;
    RunWatcher& operator=(const RunWatcher&) = delete;

    // Which way changes are found, once the start is over: true for notices.
    bool UsesNotices() const { return notices_.load(); }
    // Whether the change notices of the file system a folder is on can be trusted: false
    // for network, FUSE and WSL's Windows drives, where writes by other machines or by
    // Windows send none.
    static bool NoticesServe(const std::string& folder);

    struct State;

  private:
    std::unique_ptr<State> state_;
    std::atomic<bool> notices_{false};
    std::jthread thread_;
};

}  // namespace smartcar

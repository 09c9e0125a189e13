#include "runs/run_watch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "runs/run_model.h"
#include "support/locked_writer.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string RecordPath(const fs::path& run, int field) {
    char name[32];
    std::snprintf(name, sizeof name, "%.4d.txt", field);
    return (run / "data" / name).string();
}

std::string LineOf(int field) {
    return test::MakeLine(field % 120, 2, 10, 1, 2, field % 7, 30) + "\r\n";
}

void WriteLocked(const std::string& path, const std::string& text,
                 std::chrono::milliseconds pause) {
    test::WriteLocked(path, text, pause);
}

// What a watcher reported, for a test to wait on.
struct Heard {
    std::mutex lock;
    std::condition_variable more;
    std::vector<std::pair<std::int32_t, std::string>> records;  // field, line as read
    std::vector<std::int32_t> pictures;
    std::vector<WatchNews> news;

    RunWatcher::Landed Landed() {
        return [this](const Landing& l) {
            const std::lock_guard hold(lock);
            if (l.picture)
                pictures.push_back(l.field);
            else
                records.emplace_back(l.field, l.outcome.line.value_or("<unread>"));
            more.notify_all();
        };
    }
    RunWatcher::News News() {
        return [this](WatchNews n) {
            const std::lock_guard hold(lock);
            news.push_back(n);
            more.notify_all();
        };
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds most = 10s) {
        std::unique_lock hold(lock);
        return more.wait_for(hold, most, [&] { return records.size() >= count; });
    }
};

class Watch : public ::testing::TestWithParam<WatchOptions::Mode> {
  protected:
    Watch() {
        fs::create_directories(dir.Path() / "data");
        fs::create_directories(dir.Path() / "image");
    }
    WatchOptions Options() const {
        WatchOptions o;
        o.mode = GetParam();
        o.poll = 40ms;
        return o;
    }
    test::TempDir dir;
    Heard heard;
};

// A writer writing a run while it is watched: every record lands exactly once, with its
// final content, none half, whether changes come by notices or by listing.
TEST_P(Watch, EveryRecordLandsOnceWhole) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    std::thread writer([&] {
        for (int f = 1; f <= 120; ++f)
            WriteLocked(RecordPath(dir.Path(), f), LineOf(f), f % 10 == 0 ? 30ms : 1ms);
    });
    writer.join();
    ASSERT_TRUE(heard.WaitFor(120)) << heard.records.size();
    std::this_thread::sleep_for(300ms);  // nothing more comes
    const std::lock_guard hold(heard.lock);
    ASSERT_EQ(heard.records.size(), 120u);
    std::map<std::int32_t, int> times;
    for (const auto& [field, line] : heard.records) {
        ++times[field];
        EXPECT_EQ(line + "\r\n", LineOf(field)) << "field " << field;
    }
    EXPECT_EQ(times.size(), 120u);
    EXPECT_EQ(heard.news.front(),
              GetParam() == WatchOptions::Mode::Poll ? WatchNews::Polling : WatchNews::Notices);
    EXPECT_EQ(watcher.UsesNotices(), GetParam() != WatchOptions::Mode::Poll);
}

// A record written without a lock, half of it, then a pause shorter than the settling
// time, then the rest: the half never lands. Truncated and written again, it lands again.
TEST_P(Watch, AHalfWrittenRecordNeverLandsAndARewrittenOneLandsAgain) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    const std::string path = RecordPath(dir.Path(), 7);
    const std::string line = LineOf(7);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_GT(::write(fd, line.data(), line.size() / 2), 0);
        std::this_thread::sleep_for(100ms);
        ASSERT_GT(::write(fd, line.data() + line.size() / 2, line.size() - line.size() / 2), 0);
        ::close(fd);
    }
    ASSERT_TRUE(heard.WaitFor(1));
    std::this_thread::sleep_for(300ms);
    {
        const std::lock_guard hold(heard.lock);
        ASSERT_EQ(heard.records.size(), 1u);
        EXPECT_EQ(heard.records[0].second + "\r\n", line);
    }
    const std::string again = LineOf(8);
    WriteLocked(path, again, 50ms);
    ASSERT_TRUE(heard.WaitFor(2));
    std::this_thread::sleep_for(300ms);
    const std::lock_guard hold(heard.lock);
    ASSERT_EQ(heard.records.size(), 2u);
    EXPECT_EQ(heard.records[1].first, 7);
    EXPECT_EQ(heard.records[1].second + "\r\n", again);
}

// A writer that pauses 300 ms in the middle of a line, or opens and closes the file for
// each piece, never has a half row landed: the record lands once its line has ended.
TEST_P(Watch, ARecordWrittenInPiecesLandsOnlyWhenItsLineHasEnded) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    const std::string line = LineOf(9);
    const std::string path = RecordPath(dir.Path(), 9);
    for (std::size_t at = 0; at < line.size(); at += 60) {
        // Each piece written by a writer of its own, closed after it, a pause between.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::size_t n = std::min<std::size_t>(60, line.size() - at);
        ASSERT_EQ(::write(fd, line.data() + at, n), static_cast<ssize_t>(n));
        ::close(fd);
        std::this_thread::sleep_for(at == 240 ? 300ms : 20ms);
    }
    ASSERT_TRUE(heard.WaitFor(1));
    std::this_thread::sleep_for(300ms);
    const std::lock_guard hold(heard.lock);
    ASSERT_EQ(heard.records.size(), 1u) << "one landing, the whole line";
    EXPECT_EQ(heard.records[0].second + "\r\n", line);
}

// A record rewritten quickly over and over, each write whole: every landing is a whole
// record (one read judges and decodes it), and the last landing is the last version.
TEST_P(Watch, ARecordRewrittenQuicklyLandsWholeAndEndsOnItsLastVersion) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    const std::string path = RecordPath(dir.Path(), 3);
    for (int k = 0; k < 300; ++k) {
        const std::string text = LineOf(k);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    const std::string last = LineOf(299);
    for (int i = 0; i < 200; ++i) {
        {
            const std::lock_guard hold(heard.lock);
            if (!heard.records.empty() && heard.records.back().second + "\r\n" == last)
                break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    const std::lock_guard hold(heard.lock);
    ASSERT_FALSE(heard.records.empty());
    for (const auto& [field, text] : heard.records) {
        bool whole = false;
        for (int k = 0; k < 300 && !whole; ++k)
            whole = text + "\r\n" == LineOf(k);
        EXPECT_TRUE(whole) << "a landing that is no version written: '" << text << "'";
    }
    EXPECT_EQ(heard.records.back().second + "\r\n", last);
}

// Files deleted while watched are said to be gone, once each, and never decoded after.
TEST_P(Watch, ADeletedFileIsGoneNotFailing) {
    std::mutex lock;
    std::vector<std::pair<std::int32_t, bool>> gone;
    std::size_t failing = 0, landed = 0;
    RunWatcher watcher(
        dir.Path().string(), Options(),
        [&](const Landing& l) {
            const std::lock_guard hold(lock);
            if (l.gone) {
                gone.emplace_back(l.field, l.picture);
            } else if (!l.picture) {
                ++landed;
                failing += l.outcome.error.empty() ? 0 : 1;
            }
        },
        heard.News());
    for (int f = 1; f <= 40; ++f)
        WriteLocked(RecordPath(dir.Path(), f), LineOf(f), 0ms);
    for (int i = 0; i < 200; ++i) {
        {
            const std::lock_guard hold(lock);
            if (landed == 40)
                break;
        }
        std::this_thread::sleep_for(20ms);
    }
    for (int f = 1; f <= 40; ++f)
        fs::remove(RecordPath(dir.Path(), f));
    // Made and deleted at once: never landed, so never gone either, and never failing.
    for (int f = 100; f < 400; ++f) {
        WriteLocked(RecordPath(dir.Path(), f), LineOf(f), 0ms);
        fs::remove(RecordPath(dir.Path(), f));
    }
    for (int i = 0; i < 200; ++i) {
        {
            const std::lock_guard hold(lock);
            if (gone.size() >= 40)
                break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    const std::lock_guard hold(lock);
    EXPECT_EQ(failing, 0u) << "a file that went is never reported as failing";
    std::set<std::int32_t> fields;
    for (const auto& [field, picture] : gone) {
        EXPECT_FALSE(picture);
        EXPECT_TRUE(fields.insert(field).second) << "gone twice: " << field;
    }
    for (int f = 1; f <= 40; ++f)
        EXPECT_TRUE(fields.contains(f)) << f;
}

// Started in the background, the watcher does not wait for its first listing: the
// constructor returns while the listing is held up (a window must not wait for a million
// files), and what is there is still taken in once the listing goes on.
TEST_P(Watch, StartedInTheBackgroundTheFirstListingIsNotWaitedFor) {
    WriteLocked(RecordPath(dir.Path(), 1), LineOf(1), 0ms);
    std::mutex gate;
    gate.lock();
    WatchOptions options = Options();
    options.startInBackground = true;
    {
        RunWatcher watcher(dir.Path().string(), options, heard.Landed(), heard.News(),
                           [&gate](std::int32_t, bool) {
                               const std::lock_guard wait(gate);  // held up until let go
                               return false;
                           });
        gate.unlock();  // reached only because the constructor did not wait
        ASSERT_TRUE(heard.WaitFor(1));
    }
    const std::lock_guard hold(heard.lock);
    EXPECT_EQ(heard.records.front().first, 1);
}

// A burst of 10,000 files at once (more than the notices' queue may hold): each lands once.
TEST_P(Watch, ABurstOfTenThousandFilesLandsWhole) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    for (int f = 1; f <= 10000; ++f)
        std::ofstream(RecordPath(dir.Path(), f)) << LineOf(f);
    ASSERT_TRUE(heard.WaitFor(10000, 60s)) << heard.records.size();
    std::this_thread::sleep_for(300ms);
    const std::lock_guard hold(heard.lock);
    std::map<std::int32_t, int> times;
    for (const auto& [field, line] : heard.records)
        ++times[field];
    EXPECT_EQ(heard.records.size(), 10000u);
    EXPECT_EQ(times.size(), 10000u);
}

// A record kept locked long is waited for quietly and lands when the lock goes.
TEST_P(Watch, ALockedRecordIsWaitedFor) {
    RunWatcher watcher(dir.Path().string(), Options(), heard.Landed(), heard.News());
    const std::string path = RecordPath(dir.Path(), 3);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string line = LineOf(3);
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_FALSE(heard.WaitFor(1, 600ms)) << "landed while locked";
    ::flock(fd, LOCK_UN);
    EXPECT_TRUE(heard.WaitFor(1));
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(NoticesAndPoll, Watch,
                         ::testing::Values(WatchOptions::Mode::Notices, WatchOptions::Mode::Poll),
                         [](const auto& info) {
                             return info.param == WatchOptions::Mode::Poll ? std::string("Poll")
                                                                           : std::string("Notices");
                         });

// Files there at the start land first, in field order, when asked for; the folder going
// away is said, and so is its coming back.
TEST(WatchRun, ExistingFilesFirstAndAFolderThatGoesAway) {
    test::TempDir dir;
    const fs::path run = dir.Path() / "run";
    fs::create_directories(run / "data");
    for (const int f : {5, 2, 9})
        WriteLocked(RecordPath(run, f), LineOf(f), 0ms);
    Heard heard;
    WatchOptions options;
    options.existing = true;
    options.poll = 40ms;
    {
        RunWatcher watcher(run.string(), options, heard.Landed(), heard.News());
        ASSERT_TRUE(heard.WaitFor(3));
        {
            const std::lock_guard hold(heard.lock);
            EXPECT_EQ(heard.records[0].first, 2);
            EXPECT_EQ(heard.records[1].first, 5);
            EXPECT_EQ(heard.records[2].first, 9);
        }
        fs::rename(run, dir.Path() / "elsewhere");
        std::unique_lock hold(heard.lock);
        EXPECT_TRUE(heard.more.wait_for(hold, 5s, [&] {
            return std::find(heard.news.begin(), heard.news.end(), WatchNews::Gone) !=
                   heard.news.end();
        }));
        hold.unlock();
        fs::rename(dir.Path() / "elsewhere", run);
        hold.lock();
        EXPECT_TRUE(heard.more.wait_for(hold, 5s, [&] {
            return std::find(heard.news.begin(), heard.news.end(), WatchNews::Back) !=
                   heard.news.end();
        }));
    }
    // Known files do not land again.
    Heard later;
    options.existing = false;
    RunWatcher watcher(run.string(), options, later.Landed(), later.News(),
                       [](std::int32_t field, bool) { return field != 9; });
    ASSERT_TRUE(later.WaitFor(1));
    std::this_thread::sleep_for(200ms);
    const std::lock_guard hold(later.lock);
    ASSERT_EQ(later.records.size(), 1u);
    EXPECT_EQ(later.records[0].first, 9);
}

// The model grows at its end while it is followed; a field that would go between others,
// or past the room it has, is refused so that a model made anew takes it.
TEST(RunModelGrowing, FieldsAddedAtTheEnd) {
    RunModel model;
    model.Begin({1, 2, 4}, {2}, 2);
    ASSERT_EQ(model.Size(), 3u);
    EXPECT_TRUE(model.AddFiles(7, true, false));
    EXPECT_EQ(model.Size(), 4u);
    EXPECT_EQ(model.Record(3), RecordState::Pending);
    EXPECT_EQ(model.Picture(3), PictureState::Missing);
    EXPECT_FALSE(model.AddFiles(5, true, false)) << "between 4 and 7";
    const std::uint64_t before = model.Revision();
    EXPECT_TRUE(model.AddFiles(7, false, true));
    EXPECT_EQ(model.Picture(3), PictureState::Pending);
    EXPECT_EQ(model.Revision(), before + 1) << "a field already held changed";
    std::vector<std::size_t> changed;
    EXPECT_TRUE(
        model.ChangesSince(before, model.Revision(), [&](std::size_t i) { changed.push_back(i); }));
    EXPECT_EQ(changed, std::vector<std::size_t>{3});
    EXPECT_TRUE(model.AddFiles(8, true, true));
    EXPECT_FALSE(model.AddFiles(9, true, true)) << "no room left";
    EXPECT_EQ(model.IndexOf(8), std::optional<std::size_t>(4));
    EXPECT_EQ(model.LowerBoundFrom(0, 5), 3u);
    EXPECT_EQ(model.LowerBoundFrom(2, 8), 4u);
    EXPECT_EQ(model.LowerBoundFrom(4, 1), 0u) << "a hint past the field still finds it";

    // Files that went away leave their fields missing; the run's ends narrow past them.
    using Ends = std::optional<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(model.Ends(), Ends({1, 8}));
    const std::uint64_t gone = model.Revision();
    model.SetGone(8, false);
    EXPECT_EQ(model.Ends(), Ends({1, 8})) << "its picture is still there";
    model.SetGone(8, true);
    model.SetGone(1, false);
    EXPECT_EQ(model.Record(0), RecordState::Missing);
    EXPECT_EQ(model.Revision(), gone + 3) << "each a change";
    EXPECT_EQ(model.Ends(), Ends({2, 7}));
    EXPECT_EQ(model.Ends(2), Ends({2, 2})) << "of the first two fields only";
    for (const std::int32_t f : {2, 4, 7}) {
        model.SetGone(f, false);
        model.SetGone(f, true);
    }
    EXPECT_EQ(model.Ends(), Ends());
}

}  // namespace
}  // namespace smartcar

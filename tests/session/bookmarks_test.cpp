#include "session/bookmarks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "records/error.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

TEST(Bookmarks, SurviveARestartAndAMoveOfTheFolder) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "run/data");
    {
        BookmarkStore store;
        EXPECT_EQ(store.Open(Q(dir.Path() / "run")), QString());
        store.Add(12, QStringLiteral("off the track"));
        store.Add(-1, QString());
        store.Add(12, QStringLiteral("left the track"));  // replaces
        store.Add(400, QStringLiteral("说明"));
        store.Remove(-1);
        EXPECT_TRUE(store.Beside());
        EXPECT_EQ(store.Where(), Q(dir.Path() / "run" / "smartcar-bookmarks.json"));
    }
    fs::rename(dir.Path() / "run", dir.Path() / "moved");
    BookmarkStore again;
    EXPECT_EQ(again.Open(Q(dir.Path() / "moved")), QString());
    EXPECT_EQ(again.Bookmarks(), (std::vector<Bookmark>{{12, QStringLiteral("left the track")},
                                                        {400, QStringLiteral("说明")}}));
}

// The file is never written larger than it is read: the bookmark that would make it so is
// refused with the reason, and every one kept before is there at the next start.
TEST(Bookmarks, NeverWrittenLargerThanTheyAreRead) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "run/data");
    const QString note(600 * 1024, QLatin1Char('x'));
    std::vector<Bookmark> kept;
    {
        BookmarkStore store;
        store.Open(Q(dir.Path() / "run"));
        bool refused = false;
        for (std::int32_t field = 1; field <= 40 && !refused; ++field) {
            try {
                store.Add(field, note);
                kept.push_back({field, note});
            } catch (const Error& error) {
                refused = true;
                EXPECT_NE(QString::fromStdString(error.what()).indexOf(QStringLiteral("16 MB")), -1)
                    << error.what();
            }
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(store.Bookmarks(), kept) << "the refused one is not shown as kept";
        // A note made longer is refused the same way, the old one kept.
        EXPECT_THROW(store.Add(1, note + note), Error);
        EXPECT_EQ(store.Bookmarks(), kept);
    }
    BookmarkStore again;
    EXPECT_EQ(again.Open(Q(dir.Path() / "run")), QString());
    EXPECT_EQ(again.Bookmarks(), kept);
}

TEST(Bookmarks, ADamagedOrNewerFileIsSetAsideNeverOverwritten) {
    const std::pair<const char*, const char*> table[] = {
        {"damaged", "{\"format\":\"smartcar-replay bookmarks\",\"version\":1,\"bookm"},
        {"newer", "{\"format\":\"smartcar-replay bookmarks\",\"version\":2,\"bookmarks\":[]}"},
        {"someone else's", "{\"format\":\"other\",\"version\":1}"},
        {"a field that is no number",
         "{\"format\":\"smartcar-replay bookmarks\",\"version\":1,"
         "\"bookmarks\":[{\"field\":1.5}]}"},
    };
    for (const auto& [what, text] : table) {
        test::TempDir dir;
        dir.Write("run/smartcar-bookmarks.json", text);
        BookmarkStore store;
        const QString said = store.Open(Q(dir.Path() / "run"));
        EXPECT_TRUE(said.contains(QStringLiteral("另存为"))) << what << ": " << said.toStdString();
        EXPECT_TRUE(store.Bookmarks().empty()) << what;
        store.Add(3, QStringLiteral("new"));
        // The old file is kept whole under its new name.
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path() / "run")) {
            if (entry.path().extension() == ".bad") {
                QFile file(Q(entry.path()));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll().toStdString(), text) << what;
                ++kept;
            }
        }
        EXPECT_EQ(kept, 1) << what;
        BookmarkStore again;
        EXPECT_EQ(again.Open(Q(dir.Path() / "run")), QString()) << what;
        EXPECT_EQ(again.Bookmarks(), (std::vector<Bookmark>{{3, QStringLiteral("new")}})) << what;
    }
}

// A folder that stops taking writes (here it goes away; a card made read-only is the same
// to the program) keeps its bookmarks in the user's data folder, and they are found there.
TEST(Bookmarks, AFolderThatCannotBeWrittenKeepsThemAside) {
    test::TempDir dir;
    const fs::path run = dir.Path() / "run";
    fs::create_directories(run);
    BookmarkStore store;
    store.Open(Q(run));
    store.Add(5, QStringLiteral("before"));
    fs::remove_all(run);
    store.Add(6, QStringLiteral("after"));
    EXPECT_FALSE(store.Beside());
    EXPECT_EQ(store.Where(), BookmarkStore::FallbackPath(Q(run)));
    EXPECT_TRUE(QFileInfo::exists(store.Where()));
    fs::create_directories(run);
    BookmarkStore again;
    again.Open(Q(run));
    EXPECT_EQ(again.Bookmarks().size(), 2u);
    EXPECT_FALSE(again.Beside()) << "once aside, the copy aside is the newer";

    if (::geteuid() != 0) {  // root writes every folder
        test::TempDir other;
        const fs::path locked = other.Path() / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        BookmarkStore readOnly;
        readOnly.Open(Q(locked));
        readOnly.Add(1, QString());
        EXPECT_FALSE(readOnly.Beside());
        fs::permissions(locked, fs::perms::owner_all);
    }
}

// Something other than a regular file where the bookmarks are kept, beside the run or in
// the user's own copy: read at once (not waited on, not read without end), the user told
// why, the thing left where it is, and the bookmarks kept in a file of their own.
TEST(Bookmarks, SomethingOtherThanAFileInTheirPlaceIsNeverRead) {
    struct Case {
        const char* what;
        bool aside;  // in the place of the user's own copy
        std::function<void(const fs::path&)> make;
        const char* said;
    };
    const auto fifo = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    const auto zero = [](const fs::path& at) { fs::create_symlink("/dev/zero", at); };
    const auto folder = [](const fs::path& at) { fs::create_directories(at); };
    const Case table[] = {
        {"a FIFO", false, fifo, "不是普通文件"},
        {"a folder", false, folder, "不是普通文件"},
        {"a link to /dev/zero", false, zero, "符号链接"},
        {"a FIFO as the own copy", true, fifo, "不是普通文件"},
        {"a link to /dev/zero as the own copy", true, zero, "不是普通文件"},
    };
    for (const Case& c : table) {
        test::TempDir dir;
        const fs::path run = dir.Path() / "run";
        fs::create_directories(run);
        const fs::path at = c.aside ? fs::path(BookmarkStore::FallbackPath(Q(run)).toStdString())
                                    : run / "smartcar-bookmarks.json";
        fs::create_directories(at.parent_path());
        c.make(at);
        // Opened on a thread of its own: a reader that waits or reads on is caught, not hung.
        auto said = std::async(std::launch::async, [&] {
            BookmarkStore store;
            const QString message = store.Open(Q(run));
            store.Add(4, QStringLiteral("kept"));
            return std::pair(message, store.Where());
        });
        if (said.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.what << ": still reading after 10 s";
            std::_Exit(1);
        }
        const auto [message, where] = said.get();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said)))
            << c.what << ": " << message.toStdString();
        if (c.aside) {
            // The program's own folder: the new copy replaces the thing, never through it.
            EXPECT_EQ(where.toStdString(), at.string()) << c.what;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << c.what;
        } else {
            EXPECT_TRUE(fs::is_symlink(at) || fs::exists(at)) << c.what << ": left where it is";
            EXPECT_FALSE(fs::is_regular_file(at)) << c.what << ": never written through";
            EXPECT_NE(where.toStdString(), at.string()) << c.what;
        }
        fs::remove_all(at);
        fs::remove(BookmarkStore::FallbackPath(Q(run)).toStdString());
    }
}

// A link in the bookmarks file's place, to a file outside the run or to nothing: never read
// or written through; the bookmarks go to the user's own copy and the user is told.
TEST(Bookmarks, ALinkInTheFilesPlaceIsNeverWrittenThrough) {
    for (const bool dangling : {false, true}) {
        test::TempDir dir;
        const fs::path outside = dir.Path() / "outside.json";
        if (!dangling)
            dir.Write("outside.json", "not ours");
        fs::create_directories(dir.Path() / "run");
        fs::create_symlink(outside, dir.Path() / "run" / "smartcar-bookmarks.json");
        BookmarkStore store;
        const QString said = store.Open(Q(dir.Path() / "run"));
        EXPECT_TRUE(said.contains(QString::fromUtf8("符号链接"))) << said.toStdString();
        store.Add(7, QStringLiteral("x"));
        EXPECT_FALSE(store.Beside());
        EXPECT_EQ(store.Where(), BookmarkStore::FallbackPath(Q(dir.Path() / "run")));
        if (dangling) {
            EXPECT_FALSE(fs::exists(outside)) << "nothing made outside the run";
        } else {
            std::ifstream in(outside);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "not ours");
        }
        QFile::remove(store.Where());
    }
}

}  // namespace
}  // namespace smartcar

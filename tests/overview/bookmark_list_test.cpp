#include "overview/bookmark_list.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace smartcar {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// The list's rows are the store's bookmarks through every change, checked by Qt's own model
// tester; a hundred thousand of them round-trip through the file, notes of every kind.
TEST(Bookmarks, TheListFollowsEachChangeAndManyRoundTrip) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "run");
    BookmarkStore store;
    store.Open(Q(dir.Path() / "run"));
    BookmarkList list(store);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.Add(20, QStringLiteral("b"));
    list.Add(10, QStringLiteral("a \"quoted\"\nline\t") + QChar(0x202E) + QStringLiteral("rtl"));
    list.Add(30, QString());
    list.Add(20, QStringLiteral("b again"));
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.index(0).data(Qt::UserRole).toInt(), 10);
    EXPECT_EQ(list.index(1).data().toString(), QString::fromUtf8("第 20 场 — \u2068b again\u2069"));
    EXPECT_EQ(list.index(2).data().toString(), QString::fromUtf8("第 30 场"));
    list.Remove(20);
    list.Remove(99);  // none there: nothing happens
    ASSERT_EQ(list.rowCount(), 2);
    const std::vector<Bookmark> two = store.Bookmarks();

    // A hundred thousand more, written as a file and opened; then one more through the list.
    {
        std::ofstream file(dir.Path() / "run" / "smartcar-bookmarks.json");
        file << "{\"format\": \"smartcar-replay bookmarks\", \"version\": 1, \"bookmarks\": [";
        for (int f = 1000; f < 101000; ++f)
            file << (f == 1000 ? "" : ",") << "{\"field\": " << f << ", \"note\": \"n" << f
                 << "\"}";
        file << "]}";
    }
    ASSERT_EQ(store.Open(Q(dir.Path() / "run")), QString());
    list.Reset();
    EXPECT_EQ(list.rowCount(), 100000);
    list.Add(10, two[0].note);
    list.Add(30, QString());
    EXPECT_EQ(list.rowCount(), 100002);
    BookmarkStore again;
    EXPECT_EQ(again.Open(Q(dir.Path() / "run")), QString());
    EXPECT_EQ(again.Bookmarks(), store.Bookmarks());
    EXPECT_EQ(again.Bookmarks()[0], two[0]) << "the note with quotes, a line end and a mark";
}

}  // namespace
}  // namespace smartcar

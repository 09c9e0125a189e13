// The run session without any window: a QCoreApplication, no widget anywhere. A run is
// opened, surveyed, grows while written, is compared with a second run and closed.
#include "session/run_session.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "records/drive_path.h"
#include "records/error.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;

std::string Record(const char* run, int field) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/data/%.4d.txt", run, field);
    return name;
}

// Two runs: "first" fields 1–30 standing still until field 6, "second" fields 101–130
// standing still until field 103.
class Session : public ::testing::Test {
  protected:
    Session() {
        for (int f = 1; f <= 30; ++f) {
            dir.Write(Record("first", f), MakeLine(f < 6 ? 0 : 10 + f, 1, 0, 1, 1, 1, 1));
            dir.Write(Record("second", f + 100), MakeLine(f < 3 ? 0 : 90, 1, 0, 1, 1, 1, 1));
        }
        std::filesystem::create_directories(dir.Path() / "first" / "image");
        std::filesystem::create_directories(dir.Path() / "second" / "image");
        first = QString::fromStdString((dir.Path() / "first").string());
        second = QString::fromStdString((dir.Path() / "second").string());
    }
    ~Session() override { SetDriveFolder('d', {}); }

    std::shared_ptr<const RunSurvey> OpenAndSurvey(const QString& folder) {
        QSignalSpy surveyed(&session, &RunSession::Surveyed);
        session.Open(folder);
        EXPECT_TRUE(surveyed.wait(10000));
        return session.Survey();
    }

    test::TempDir dir;
    QString first, second;
    RunSession session;
};

TEST_F(Session, OpensSurveysAndOpensAgain) {
    const QString before = QString::fromStdString(DriveFolder('d'));
    EXPECT_EQ(session.Folder(), before) << "drive d:'s run until one is opened";
    EXPECT_FALSE(session.IsOpen());

    QSignalSpy opened(&session, &RunSession::Opened);
    QSignalSpy grew(&session, &RunSession::Grew);
    const auto survey = OpenAndSurvey(first);
    ASSERT_NE(survey, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), first);
    EXPECT_FALSE(opened[0][1].toBool()) << "a run opened starts whole";
    EXPECT_GE(grew.size(), 1);
    EXPECT_EQ(QString::fromStdString(DriveFolder('d')), first);
    EXPECT_EQ(survey->records.size(), 30u);
    EXPECT_EQ(session.Model()->Ends(),
              (std::optional<std::pair<std::int32_t, std::int32_t>>{std::pair{1, 30}}));
    EXPECT_TRUE(session.Following()->Watching()) << "followed once surveyed";

    // Surveyed again: a new model, said as the same run again; opened again: whole.
    const auto model = session.Model();
    QSignalSpy surveyed(&session, &RunSession::Surveyed);
    session.Reload();
    EXPECT_EQ(session.Survey(), nullptr) << "no survey of the files as they are now yet";
    ASSERT_TRUE(surveyed.wait(10000));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1][1].toBool());
    EXPECT_NE(session.Model(), model);
    session.Open(first);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_FALSE(opened[2][1].toBool());
    ASSERT_TRUE(surveyed.wait(10000));
}

TEST_F(Session, GrowsWhileTheRunIsWritten) {
    OpenAndSurvey(first);
    QSignalSpy landed(&session, &RunSession::Landed);
    QSignalSpy opened(&session, &RunSession::Opened);
    dir.Write(Record("first", 31), MakeLine(44, 1, 0, 1, 1, 1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(landed.size() >= 1, 5000);
    EXPECT_EQ(session.Model()->Ends()->second, 31);
    EXPECT_EQ(session.Following()->NewestLanded(), std::optional<std::int32_t>(31));
    EXPECT_EQ(opened.size(), 0) << "a field that fits is taken in, not surveyed again";

    // Before the first field, where the model has no place for it: the run is surveyed
    // again, whole.
    QSignalSpy surveyed(&session, &RunSession::Surveyed);
    dir.Write(Record("first", 0), MakeLine(45, 1, 0, 1, 1, 1, 1));
    ASSERT_TRUE(surveyed.wait(10000));
    ASSERT_GE(opened.size(), 1);
    EXPECT_TRUE(opened.back()[1].toBool()) << "the same run again, its views kept";
    EXPECT_EQ(session.Model()->Ends(),
              (std::optional<std::pair<std::int32_t, std::int32_t>>{std::pair{0, 31}}));
}

TEST_F(Session, ComparesWithASecondRun) {
    OpenAndSurvey(first);
    QSignalSpy changed(&session, &RunSession::ComparisonChanged);
    session.OpenComparison(second);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(session.ComparisonFolder(), second);
    ASSERT_NE(session.ComparisonModel(), nullptr);
    EXPECT_EQ(session.ComparisonOffset(), 6 - 103) << "lined up where both start moving";

    session.SetComparisonOffset(5);
    session.SetComparisonOffset(5);
    EXPECT_EQ(changed.size(), 2) << "moved once, the same offset again is no change";
    EXPECT_EQ(session.ComparisonOffset(), 5);

    session.OpenComparison(second, 0);  // a replay's output: field for field
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(session.ComparisonOffset(), 0);

    // The window's own run stays as it is.
    EXPECT_EQ(session.Folder(), first);
    session.CloseComparison();
    EXPECT_EQ(session.ComparisonModel(), nullptr);
    EXPECT_TRUE(session.ComparisonFolder().isEmpty());
}

TEST_F(Session, ClosesWhateverItIsDoing) {
    OpenAndSurvey(first);
    QSignalSpy changed(&session, &RunSession::ComparisonChanged);
    session.OpenComparison(second);
    ASSERT_TRUE(changed.wait(10000));

    QSignalSpy closed(&session, &RunSession::Closed);
    QSignalSpy surveyed(&session, &RunSession::Surveyed);
    session.Reload();  // a survey going on
    session.Close();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(session.Survey(), nullptr);
    EXPECT_FALSE(session.Following()->Watching());
    EXPECT_EQ(session.ComparisonModel(), nullptr);
    EXPECT_NE(QString::fromStdString(DriveFolder('d')), first) << "drive d: as at start";
    EXPECT_EQ(session.Folder(), QString::fromStdString(DriveFolder('d')));
    QSignalSpy opened(&session, &RunSession::Opened);
    EXPECT_FALSE(session.Reload()) << "no run to survey again";
    QTest::qWait(300);
    EXPECT_EQ(surveyed.size(), 0) << "the cancelled survey's result never arrives";
    EXPECT_EQ(opened.size(), 0);

    // Files written to the closed run are no one's.
    QSignalSpy landed(&session, &RunSession::Landed);
    dir.Write(Record("first", 31), MakeLine(44, 1, 0, 1, 1, 1, 1));
    QTest::qWait(500);
    EXPECT_EQ(landed.size(), 0);
}

// The bookmarks and the calibration come and go with the run: read from the run opened (a
// damaged file set aside and said), kept while it is surveyed again, gone when it is closed.
TEST_F(Session, OpensAndClosesWhatIsKeptBesideTheRun) {
    dir.Write("first/smartcar-bookmarks.json",
              "{\"format\": \"smartcar-replay bookmarks\", \"version\": 1, \"bookmarks\": "
              "[{\"field\": 7, \"note\": \"turn\"}]}");
    dir.Write("second/smartcar-bookmarks.json", "{ damaged");
    dir.Write("second/smartcar-view.json", "{ damaged too");
    QSignalSpy told(&session, &RunSession::SideFilesOpened);
    OpenAndSurvey(first);
    ASSERT_EQ(session.Bookmarks().Bookmarks().size(), 1u);
    EXPECT_EQ(session.Bookmarks().Bookmarks()[0].note, QStringLiteral("turn"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0][0].toString().isEmpty());
    session.Bookmarks().Add(9, QStringLiteral("here"));
    QSignalSpy surveyed(&session, &RunSession::Surveyed);
    ASSERT_TRUE(session.Reload());
    ASSERT_TRUE(surveyed.wait(10000));
    EXPECT_EQ(session.Bookmarks().Bookmarks().size(), 2u) << "the same run surveyed again";

    OpenAndSurvey(second);
    EXPECT_TRUE(session.Bookmarks().Bookmarks().empty());
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1][0].toString().split(QStringLiteral("；")).size(), 2)
        << "both damaged files set aside and said: " << told[1][0].toString().toStdString();
    EXPECT_TRUE(session.Calibration().Where().startsWith(second));

    session.Close();
    EXPECT_TRUE(session.Bookmarks().Folder().isEmpty());
    EXPECT_TRUE(session.Calibration().Where().isEmpty());
    EXPECT_THROW(session.Bookmarks().Add(1, {}), Error) << "nowhere to keep one";
    ASSERT_EQ(told.size(), 3);
    OpenAndSurvey(first);
    EXPECT_EQ(session.Bookmarks().Bookmarks().size(), 2u) << "kept in the run's file";
}

}  // namespace
}  // namespace smartcar

int main(int argc, char** argv) {
    // No QApplication: the session needs no window system. The user's data (bookmarks kept
    // aside) and settings (the calibration last used) go to a folder of the run's own.
    QTemporaryDir settings;
    qputenv("XDG_DATA_HOME", (settings.path() + QStringLiteral("/data")).toLocal8Bit());
    QCoreApplication application(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

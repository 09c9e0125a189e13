#include "open_run_fixture.h"

namespace smartcar {
namespace {

// A run written while it is open: what lands goes into the model and the strip, 跟随最新
// shows each new record through the step, a look back leaves it, End comes back, a record
// landing out of order is taken by surveying again, a folder gone is said.
TEST_F(OpenRun, ARunWrittenWhileOpenIsFollowed) {
    OpenFirstWithTheStrip();
    ASSERT_TRUE(form.Follower->Watching());
    const auto write = [&](int field) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/data/%.4d.txt", first.toStdString().c_str(), field);
        test::WriteLocked(name, MakeLine(10 + field, 1, 0, 1, 1, 1, 1));
    };
    write(31);
    QTRY_COMPARE_WITH_TIMEOUT(form.Model()->Size(), std::size_t{31}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form.Follower->Status->text().contains(QStringLiteral("31")), 5000);
    EXPECT_EQ(form.Model()->Speed(30), std::optional<std::int32_t>(41));
    EXPECT_EQ(form.Edit3->text(), QString()) << "not followed: nothing moves";
    // The strip shows the whole run, now to 31, and so does the plot; the status bar's
    // counts follow the model as it grows.
    QTest::qWait(300);
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().right()), 31);
    QTRY_VERIFY_WITH_TIMEOUT(
        form.RunStatus->text().contains(QString::fromUtf8("记录 31 (0001–0031)")), 5000);

    form.Follower->FollowNewestAction->setChecked(true);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("31")) << "the newest shown at once";
    write(32);
    QTRY_COMPARE_WITH_TIMEOUT(form.Edit3->text(), QStringLiteral("32"), 5000);
    EXPECT_EQ(MemoText(form.Memo2), "  42") << "shown by the step, as played";
    form.Strip->SetView(0, 10);
    EXPECT_FALSE(form.Follower->FollowNewestAction->isChecked()) << "a look back leaves it";
    form.Strip->setFocus();
    QTest::keyClick(form.Strip, Qt::Key_End);
    EXPECT_TRUE(form.Follower->FollowNewestAction->isChecked());

    // 34 before 33: 33 goes between, so the run is surveyed again and keeps the playhead.
    write(34);
    QTRY_COMPARE_WITH_TIMEOUT(form.Edit3->text(), QStringLiteral("34"), 5000);
    write(33);
    QTRY_VERIFY_WITH_TIMEOUT(form.Model()->IndexOf(33).has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(form.Follower->Watching(), 10000);
    EXPECT_EQ(form.Playback->FieldNumber, 34);
    // 统计 and the counts keep up with what lands, a gap included.
    form.show();
    form.StatsDock->show();
    write(36);
    QTRY_VERIFY_WITH_TIMEOUT(form.RunStatus->text().contains(
                                 QString::fromUtf8("记录 35 (0001–0036) · 图像 0 · 缺记录 1")),
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(form.Stats->Range() == (NumberRange{1, 36}), 5000);
    // A record deleted leaves the model: missing, not failing, and the counts say so.
    std::filesystem::remove(first.toStdString() + "/data/0036.txt");
    QTRY_VERIFY_WITH_TIMEOUT(
        form.Model()->Record(*form.Model()->IndexOf(36)) == RecordState::Missing, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        form.RunStatus->text().contains(QString::fromUtf8("记录 34 (0001–0034)")), 5000);
    EXPECT_FALSE(form.RunStatus->text().contains(QString::fromUtf8("解码失败")));

    const QString elsewhere = first + QStringLiteral("-moved");
    ASSERT_TRUE(QDir().rename(first, elsewhere));
    QTRY_VERIFY_WITH_TIMEOUT(form.Follower->Status->text().contains(QStringLiteral("已不在")),
                             5000);
    EXPECT_TRUE(form.Model()->IndexOf(34).has_value()) << "what was shown stays";
    ASSERT_TRUE(QDir().rename(elsewhere, first));
}

}  // namespace
}  // namespace smartcar

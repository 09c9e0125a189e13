// Going to a field from the analysis panels (the strip, 跳到场…, F8, the plots, the lists)
// while the design's own playback plays or rests: the field is shown as a step onto it
// shows it, and the design's views go on from there.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app/window/main_window.h"
#include "open_run_fixture.h"
#include "records/drive_path.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;

constexpr int kFields = 300;

// A run of 300 fields with a record and a picture each, its speeds rising with the field.
class LongRun : public ::testing::Test {
  protected:
    LongRun() : form(QStringLiteral("smartcar-replay")) {
        for (int f = 1; f <= kFields; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "run/data/%.4d.txt", f);
            dir.Write(name, MakeLine(f % 100, 1, 0, 1, 1, 1, 1));
        }
        run = QString::fromStdString((dir.Path() / "run").string());
    }
    ~LongRun() override { SetDriveFolder('d', {}); }

    void Open() {
        QSignalSpy done(form.Survey, &SurveyJob::Finished);
        form.OpenRun(run);
        if (form.LastSurvey() == nullptr) {
            ASSERT_TRUE(done.wait(10000));
        }
        form.Edit2->setText(QStringLiteral("1"));  // as the count's guard soon puts it
    }
    // 开始 on the whole run, quickly, until the chart's real-time window follows the field.
    void PlayPast(int field) {
        form.Edit4->setText(QStringLiteral("0000"));
        form.Edit2->setText(QString::number(kFields));
        form.ComboBox1->setCurrentText(QStringLiteral("25"));  // the design's quickest
        form.Button2->Click();
        // The steps the timer would run, at once.
        for (int i = 0; i < 1000 && form.Playback->FieldNumber < field; ++i)
            form.Maintimer->RunOnce();
        ASSERT_GE(form.Playback->FieldNumber, field);
        ASSERT_TRUE(form.Maintimer->Enabled());
    }
    // Field f's picture, 8 × 8.
    void WritePicture(int f) {
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(QColor(f % 256, 0, 0));
        const QString name = run + QString::asprintf("/image/%.4d.bmp", f);
        QDir().mkpath(run + QStringLiteral("/image"));
        ASSERT_TRUE(picture.save(name, "BMP"));
    }
    QString PictureTitle() const { return form.PictureWindow->Panel()->Title(); }
    void WaitForField(int field) {
        for (int i = 0; i < 400 && form.Playback->FieldNumber < field; ++i)
            QTest::qWait(10);
    }

    test::TempDir dir;
    TForm1 form;
    QString run;
};

struct GoingBackCase {
    const char* name;
    bool realTime;  // 【实时】, else 【历史记录】 until the go-tos are done
    bool playing;   // else paused (暂停) before the go-tos
};

class GoingBack : public LongRun, public ::testing::WithParamInterface<GoingBackCase> {};

// Back and forth across the run, then on as the playback goes: every step shows its field
// (the track picture with it), nothing fails, and the real-time window is where playing up
// to the field would have put it.
TEST_P(GoingBack, MovesTheSpeedChartsWindowWithTheField) {
    const GoingBackCase& c = GetParam();
    for (int f : {250, 200, 80, 60})
        WritePicture(f);  // a missing one would be listed as the strip marks it
    Open();
    form.Chart1->resize(864, 145);
    PlayPast(120);
    if (!c.playing)
        form.Button5->Click();
    if (!c.realTime)
        form.RadioButton1->setChecked(true);
    const std::size_t problems = form.Problems->Problems();
    for (const int field : {250, 200, 80, 60}) {
        form.GoToField(field);
        if (!c.playing) {
            EXPECT_EQ(form.Playback->FieldNumber, field);
        }
        EXPECT_EQ(form.Playback->TrackShownFor, form.Playback->FieldNumber) << field;
        if (c.realTime) {
            const Axis& axis = form.Chart1->BottomAxis;
            const int shown = form.Playback->FieldNumber;
            EXPECT_EQ(axis.Maximum(), shown) << field;
            EXPECT_EQ(axis.Minimum(), shown - SpeedChart::SpeedWindowWidth) << field;
        }
        EXPECT_EQ(form.Problems->Problems(), problems) << field;
    }
    // Now in real time, from where the go-tos left it, on through the design's own steps.
    form.RadioButton2->setChecked(true);
    if (!c.playing)
        form.Button4->Click();  // 继续
    WaitForField(75);
    form.Button5->Click();
    EXPECT_GE(form.Playback->FieldNumber, 75);
    EXPECT_EQ(form.Playback->TrackShownFor, form.Playback->FieldNumber);
    EXPECT_EQ(form.Chart1->BottomAxis.Maximum(), form.Playback->FieldNumber);
    EXPECT_EQ(form.Problems->Problems(), problems);
}

INSTANTIATE_TEST_SUITE_P(Modes, GoingBack,
                         ::testing::Values(GoingBackCase{"RealTimePlaying", true, true},
                                           GoingBackCase{"RealTimePaused", true, false},
                                           GoingBackCase{"HistoryPlaying", false, true},
                                           GoingBackCase{"HistoryPaused", false, false}),
                         [](const ::testing::TestParamInfo<GoingBackCase>& info) {
                             return info.param.name;
                         });

// Gone to before the chart holds a window's width of points, the real-time window still
// ends at the field, as playing up to it would have left it; the design's next step goes
// on from there without a refusal.
TEST_F(LongRun, AFieldGoneToFirstIsInTheSpeedChartsWindow) {
    for (int f : {30, 120, 250})
        WritePicture(f);  // no problem of the run is listed, only the step's own
    Open();
    form.GoToField(250);
    EXPECT_EQ(form.Chart1->BottomAxis.Maximum(), 250);
    EXPECT_EQ(form.Chart1->BottomAxis.Minimum(), 200);
    form.GoToField(30);
    EXPECT_EQ(form.Chart1->BottomAxis.Maximum(), 50) << "the start window holds it";
    form.GoToField(120);
    form.Maintimer->RunOnce();
    EXPECT_EQ(form.Playback->TrackShownFor, 121);
    EXPECT_EQ(form.Problems->Problems(), 0u);
}

// The design's own refusal stays for a chart the user scrolled by hand past the field the
// playback steps onto.
TEST_F(LongRun, AStepOntoAChartScrolledPastItFailsAsDesigned) {
    Open();
    PlayPast(120);
    form.Button5->Click();
    form.Chart1->BottomAxis.SetUserRange(250, 290);
    const std::size_t problems = form.Problems->Problems();
    form.ComboBox2->setCurrentText(QStringLiteral("1"));
    form.Button3->Click();  // 向后: one field on, as the design steps
    for (int i = 0; i < 100 && form.Problems->Problems() == problems; ++i)
        QTest::qWait(10);
    ASSERT_GT(form.Problems->Problems(), problems);
    EXPECT_EQ(form.Problems->Entries().back().message,
              QStringLiteral("Axis Maximum Value must be >= Minimum."));
    if (form.Report->Box() != nullptr)
        form.Report->Box()->done(0);
}

// 图像 shows the field gone to from the analysis, also while the design's picture player
// stays where it is (图像跟随数据 off); ticked, the pictures catch up at once.
TEST_F(LongRun, TheFieldGoneToShowsItsPictureInThePicturePanel) {
    for (int f : {40, 150, 151, 152})
        WritePicture(f);
    Open();
    form.show();
    form.PictureWindow->Dock()->show();
    ASSERT_TRUE(form.PictureWindow->Panel()->isVisible());
    const QString shown150 = QString::fromUtf8("图像 · 第 150 场 d:\\image\\0150.bmp · 8 × 8");

    form.GoToField(150);
    EXPECT_EQ(PictureTitle(), shown150);
    EXPECT_EQ(form.Pictures->ImageNumber, 0) << "the design's picture player stays";
    EXPECT_TRUE(form.Image1->Picture().isNull());
    // The data playback's own step leaves it, the picture player not having moved.
    form.Maintimer->RunOnce();
    EXPECT_EQ(form.Playback->FieldNumber, 151);
    EXPECT_EQ(PictureTitle(), shown150);

    // Ticked: the field the data shows, in the design's picture and in 图像, at once.
    form.FollowAction->setChecked(true);
    EXPECT_EQ(form.Pictures->ImageNumber, 151);
    EXPECT_FALSE(form.Image1->Picture().isNull());
    EXPECT_TRUE(PictureTitle().startsWith(QString::fromUtf8("图像 · 第 151 场")))
        << PictureTitle().toStdString();
    form.GoToField(152);
    EXPECT_TRUE(PictureTitle().startsWith(QString::fromUtf8("图像 · 第 152 场")))
        << PictureTitle().toStdString();
    form.FollowAction->setChecked(false);

    // Gone to while the panel is hidden, it shows that field when shown; a field without a
    // picture says so.
    form.PictureWindow->Dock()->hide();
    form.GoToField(40);
    form.PictureWindow->Dock()->show();
    EXPECT_TRUE(PictureTitle().startsWith(QString::fromUtf8("图像 · 第 40 场")))
        << PictureTitle().toStdString();
    form.GoToField(41);
    EXPECT_EQ(PictureTitle(),
              QString::fromUtf8("图像 · 第 41 场 d:\\image\\0041.bmp：没有载入图片"));

    // The player's steps while it is hidden: the last one shows when it is shown.
    form.FollowAction->setChecked(true);
    form.PictureWindow->Dock()->hide();
    form.GoToField(150);
    form.Maintimer->RunOnce();
    EXPECT_EQ(form.Pictures->ImageNumber, 151);
    form.PictureWindow->Dock()->show();
    EXPECT_TRUE(PictureTitle().startsWith(QString::fromUtf8("图像 · 第 151 场")))
        << PictureTitle().toStdString();
    form.FollowAction->setChecked(false);
}

// What the strip marks is said as F8 (or any go-to) lands on it, listed in 问题列表 and
// counted in the status bar: a missing record, a row count out of range, a missing picture;
// past the last one F8 says so and stays.
TEST_F(LongRun, ProblemsAreSaidListedAndCountedAsTheStripMarksThem) {
    for (int f = 1; f <= kFields; ++f) {
        if (f != 250)
            WritePicture(f);
    }
    std::filesystem::remove(dir.Path() / "run/data/0120.txt");
    dir.Write("run/data/0180.txt", MakeLine(30, 60, 0, 1, 1, 1, 1));
    Open();
    form.show();
    form.StripDock->show();
    form.Strip->resize(900, 190);
    EXPECT_TRUE(form.RunStatus->text().contains(QString::fromUtf8("行数超出范围 1")))
        << form.RunStatus->text().toStdString();
    const auto said = [this] { return form.statusBar()->currentMessage(); };
    const auto listed = [this](const QString& message) {
        int rows = 0;
        for (const auto& e : form.Problems->Entries())
            rows += e.message == message ? 1 : 0;
        return rows;
    };

    form.GoToField(100);
    form.Strip->setFocus();
    QTest::keyClick(form.Strip, Qt::Key_F8);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("120"));
    EXPECT_TRUE(said().contains(QStringLiteral("0120.txt"))) << said().toStdString();

    QTest::keyClick(form.Strip, Qt::Key_F8);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("180"));
    const QString rows = QString::fromUtf8("有效行数超出范围（60）");
    EXPECT_EQ(said(), QString::fromUtf8("数据播放 · 第 180 场 d:\\data\\0180.txt: ") + rows);
    EXPECT_EQ(listed(rows), 1);
    EXPECT_EQ(form.Problems->Entries().back().workingOn,
              QString::fromUtf8("第 180 场 d:\\data\\0180.txt"));

    QTest::keyClick(form.Strip, Qt::Key_F8);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("250"));
    EXPECT_EQ(said(), QString::fromUtf8("数据播放 · 第 250 场 d:\\data\\0250.txt: 缺图像"));
    EXPECT_EQ(listed(QString::fromUtf8("缺图像")), 1);

    QTest::keyClick(form.Strip, Qt::Key_F8);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("250")) << "stays";
    EXPECT_EQ(said(), QString::fromUtf8("没有更多问题"));

    // A field without problems leaves no earlier field's word standing.
    form.GoToField(120);
    EXPECT_FALSE(said().isEmpty());
    form.GoToField(10);
    EXPECT_TRUE(said().isEmpty()) << said().toStdString();

    // The design's own playback lists the row count too.
    form.Edit4->setText(QStringLiteral("0178"));
    form.Edit2->setText(QStringLiteral("3"));
    form.ComboBox1->setCurrentText(QStringLiteral("25"));
    form.Button2->Click();
    WaitForField(181);
    EXPECT_EQ(listed(rows), 2);
}

// A field gone to outside the zoomed view (选择范围… 200 – 280, then 跳到场 50) is brought
// into the strip's view and the plots' with it, before the view or after it.
TEST_F(LongRun, AFieldGoneToOutsideTheViewIsBroughtIntoIt) {
    Open();
    form.show();
    form.StripDock->show();
    form.PlotDock->show();
    form.Strip->resize(900, 190);
    const auto inView = [](std::pair<double, double> view, int field) {
        return view.first <= field && field + 1.0 <= view.second;
    };
    for (const int field : {50, 290, 1}) {
        form.TypedRanges->ZoomTo(200, 280);
        ASSERT_FALSE(inView(form.Strip->View(), field));
        form.GoToField(field);
        EXPECT_TRUE(inView(form.Strip->View(), field)) << field;
        EXPECT_TRUE(inView(form.Plot->View(), field)) << field;
        EXPECT_EQ(form.Strip->View().second - form.Strip->View().first, 81) << "the same zoom";
    }
}

// The plots' legend gives the values where the pointer is over the plot, else at the
// playhead while the view holds it, else none; the comparison run is named by its folder.
TEST_F(OpenRun, ThePlotsLegendTellsTheFieldInSightAndNamesTheComparison) {
    OpenFirstWithTheStrip();
    form.show();
    form.PlotDock->show();
    form.GoToField(5);
    form.PollStrip();
    ASSERT_EQ(form.Plot->Playhead(), 5);
    EXPECT_TRUE(form.Plot->LegendText().startsWith(QString::fromUtf8("第 5 场 · ")))
        << form.Plot->LegendText().toStdString();
    form.Strip->SetView(15, 25);
    EXPECT_FALSE(form.Plot->LegendText().contains(QString::fromUtf8("第 5 场")))
        << form.Plot->LegendText().toStdString();
    const auto pointTo = [this](double field) {
        const QPointF at(form.Plot->XOfField(field), form.Plot->PlotRect().center().y());
        QMouseEvent move(QEvent::MouseMove, at, form.Plot->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.Plot, &move);
    };
    pointTo(20.5);
    EXPECT_TRUE(form.Plot->LegendText().startsWith(QString::fromUtf8("第 20 场 · ")))
        << form.Plot->LegendText().toStdString();

    QSignalSpy compared(form.Comparison->Survey(), &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    pointTo(20.5);
    EXPECT_TRUE(form.Plot->LegendText().endsWith(QString::fromUtf8(" · 括号内为对比运行 second")))
        << form.Plot->LegendText().toStdString();
}

}  // namespace
}  // namespace smartcar

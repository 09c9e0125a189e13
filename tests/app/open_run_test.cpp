#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/main_window.h"
#include "app/problems_window.h"
#include "app/report_lines_view.h"
#include "overview/stats_panel.h"
#include "app/survey_window.h"
#include "records/drive_path.h"
#include "runs/run_export.h"
#include "runs/run_stats.h"
#include "runs/stats_text.h"
#include "support/locked_writer.h"
#include "support/record_lines.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::MakeLine;

// Two runs side by side, each a folder with data/ and image/, told apart by their speeds.
class OpenRun : public ::testing::Test {
  protected:
    OpenRun() : form(QStringLiteral("smartcar-replay")) {
        for (int f = 1; f <= 30; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "first/data/%.4d.txt", f);
            dir.Write(name, MakeLine(10 + f, 1, 0, 1, 1, 1, 1));
            std::snprintf(name, sizeof name, "second/data/%.4d.txt", f + 100);
            dir.Write(name, MakeLine(90, 1, 0, 1, 1, 1, 1));
        }
        dir.Write("second/image/notes.txt", "x");
        first = QString::fromStdString((dir.Path() / "first").string());
        second = QString::fromStdString((dir.Path() / "second").string());
    }
    ~OpenRun() override { SetDriveFolder('d', {}); }

    void WaitForSurvey() {
        QSignalSpy done(form.Survey, &SurveyJob::Finished);
        if (form.LastSurvey() == nullptr) {
            ASSERT_TRUE(done.wait(10000));
        }
    }
    // The first run open and surveyed, the count box given its 1 by its guard, the strip at
    // a size of its own; returns the middle of the strip's records lane, for clicks.
    int OpenFirstWithTheStrip() {
        form.OpenRun(first);
        WaitForSurvey();
        QTest::qWait(600);
        form.Strip->resize(900, 190);
        return form.Strip->LaneRect(RunStrip::Lane::Records).center().y();
    }
    // Field f's picture in the first run, its red level f: which picture shows, readable.
    void WritePicture(int f) {
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(QColor(f, 0, 0));
        char name[64];
        std::snprintf(name, sizeof name, "%s/image/%.4d.bmp", first.toStdString().c_str(), f);
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        picture.save(QString::fromLatin1(name), "BMP");
    }
    void ClickField(double field, int y) {
        QTest::mouseClick(form.Strip, Qt::LeftButton, {}, QPoint(form.Strip->XOfField(field), y));
    }
    void Drop(QWidget* on, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        ASSERT_TRUE(enter.isAccepted()) << path.toStdString();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
    }

    test::TempDir dir;
    TForm1 form;
    QString first, second;
};

TEST_F(OpenRun, OpeningARunWhileBothPlayersRunStartsAgainOnIt) {
    form.OpenRun(first);
    WaitForSurvey();
    EXPECT_EQ(form.RunStatus->text().toStdString(),
              "d: = " + first.toStdString() + " · 记录 30 (0001–0030) · 图像 0 · 缺图像 30");
    form.Edit2->setText(QStringLiteral("100"));
    form.CheckBox1->setChecked(true);
    form.Button2->Click();
    form.Maintimer->SetInterval(25);
    QTest::qWait(200);
    ASSERT_TRUE(form.Maintimer->Enabled() && form.ImageTimer->Enabled());
    ASSERT_GT(form.Speed->Series1->Count(), 0u);

    form.OpenRun(second);
    EXPECT_FALSE(form.Maintimer->Enabled());
    EXPECT_FALSE(form.ImageTimer->Enabled());
    EXPECT_EQ(form.Maintimer->Interval(), 150);
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button5->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Edit2->text(), QString());
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("0000"));
    EXPECT_EQ(form.Edit9->text(), QStringLiteral("Edit9"));
    EXPECT_EQ(form.Speed->Series1->Count(), 0u);
    EXPECT_EQ(form.Track->Series3->Count(), 0u);
    EXPECT_TRUE(form.Image1->Picture().isNull());
    EXPECT_EQ(form.Playback->FieldNumber, 0);
    EXPECT_EQ(form.RunFolder(), second);

    // The next Start plays the new run: fields 101 on, at speed 90.
    form.Edit4->setText(QStringLiteral("0100"));
    form.Edit2->setText(QStringLiteral("3"));
    form.Button2->Click();
    form.Playback->MaintimerTimer();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0101.txt")) << "the name as designed";
    EXPECT_EQ(MemoText(form.Memo2), "  90");
}

TEST_F(OpenRun, DroppingAFolderOrAFileOfItsDataOpensTheRun) {
    form.show();
    Drop(&form, second);
    EXPECT_EQ(form.RunFolder(), second);
    Drop(form.Edit5, first + QStringLiteral("/data/0003.txt"));  // over a box that takes text
    EXPECT_EQ(form.RunFolder(), first);
    EXPECT_EQ(form.Edit5->text(), QStringLiteral("50")) << "the box kept its text";
    Drop(&form, second + QStringLiteral("/data"));
    EXPECT_EQ(form.RunFolder(), second);
}

TEST_F(OpenRun, PlayTheWholeRunAndSeeItsSurvey) {
    form.OpenRun(second);
    WaitForSurvey();
    EXPECT_TRUE(form.RunStatus->text().endsWith(QString::fromUtf8("多余文件 1")))
        << form.RunStatus->text().toStdString();
    form.PlayWholeRun();
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("0100"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("30"));
    EXPECT_TRUE(form.Maintimer->Enabled());
    form.PlayWholeRun();  // again: Start is used, so it restarts
    EXPECT_EQ(form.Playback->FieldNumber, 100);

    QTest::mouseClick(form.RunStatus, Qt::LeftButton);  // a click on the run in the status bar
    auto* window = form.findChild<QDialog*>(QStringLiteral("SurveyWindow"));
    ASSERT_NE(window, nullptr);
    auto* text = window->findChild<ReportLinesView*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Text().contains(QString::fromUtf8("记录：30 (0101–0130)")))
        << text->Text().toStdString();
}

// A survey of a million stray names and 100,000 records that each fail their own way opens
// as a list whose lines are laid out only when seen, the stray names a screenful of them.
TEST_F(OpenRun, AHugeSurveyOpensAsAListOfItsLines) {
    form.OpenRun(first);
    WaitForSurvey();
    auto survey = std::make_shared<RunSurvey>(*form.LastSurvey());
    for (int i = 0; i < 1000000; ++i)
        survey->strayFiles.push_back("data/junk" + std::to_string(i));
    for (int f = 1; f <= 100000; ++f)
        survey->failedRecords.push_back({f, "DecodeRowCount",
                                         std::string(1, '\'')
                                             .append(std::to_string(f))
                                             .append("x' is not a valid integer value")});
    emit form.Survey->Finished(survey);
    form.ShowSurvey();
    auto* text =
        form.findChild<QDialog*>(QStringLiteral("SurveyWindow"))->findChild<ReportLinesView*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->uniformItemSizes());
    EXPECT_LT(text->LineCount(), 100100) << "a line a failure, a screenful of stray names";
    EXPECT_GT(text->LineCount(), 100000);
    EXPECT_TRUE(text->Text().contains(QString::fromUtf8("data/junk19 等，另有 999980 个")))
        << "the first twenty";
    text->selectionModel()->select(text->model()->index(0, 0), QItemSelectionModel::Select);
    text->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("运行文件夹：%1\n").arg(first));
}

TEST_F(OpenRun, AFileOrAMissingFolderIsRefusedAndNothingElseHappens) {
    form.OpenRun(first);
    const QString file = QString::fromStdString(dir.Write("plain.txt", "x"));
    const QString notARun = QString::fromStdString((dir.Path() / "notes").string());
    dir.Write("notes/readme.txt", "x");
    for (const QString& bad : {file, first + QStringLiteral("/none"), notARun}) {
        form.OpenRun(bad);
        EXPECT_EQ(form.RunFolder(), first) << bad.toStdString();
        auto* box = form.findChild<QMessageBox*>(QStringLiteral("RefusedRun"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(bad));
        box->done(QMessageBox::Ok);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Field numbers at the ends of the 32-bit range: the whole run plays when its span fits the
// count box, and says plainly that it cannot when it does not; it never fails at each tick.
TEST_F(OpenRun, PlayingAWholeRunAtTheEndsOfTheNumberRange) {
    dir.Write("low/data/-2147483648.txt", MakeLine(21, 1, 0, 1, 1, 1, 1));
    dir.Write("low/data/-2147483646.txt", MakeLine(23, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "low").string()));
    WaitForSurvey();
    form.PlayWholeRun();
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("2147483647")) << "the field before the first";
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("3"));
    form.Playback->MaintimerTimer();
    EXPECT_EQ(form.Playback->FieldNumber, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(MemoText(form.Memo2), "  21");

    dir.Write("wide/data/-2147483648.txt", MakeLine(21, 1, 0, 1, 1, 1, 1));
    dir.Write("wide/data/2147483647.txt", MakeLine(22, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "wide").string()));
    WaitForSurvey();
    const QString count = form.Edit2->text();
    form.PlayWholeRun();
    EXPECT_FALSE(form.Maintimer->Enabled());
    EXPECT_EQ(form.Edit2->text(), count) << "the count box as it was";
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QString::fromUtf8("无法一次播放")))
        << form.statusBar()->currentMessage().toStdString();
}

// After a step fails part way, the views it did not reach say which field they show, until
// a step shows them anew.
TEST_F(OpenRun, ViewsAFailedStepLeftBehindSayWhichFieldTheyShow) {
    std::string badP = MakeLine(33, 1, 0, 1, 2, 3, 4);
    badP.replace(258, 8, "      p!");  // fails before the sum: gauge, Edit9, track stay
    std::string badWidth = MakeLine(34, 1, 0, 1, 2, 3, 4);
    badWidth.replace(282, 5, "  w! ");  // fails after the sum: only the track stays
    dir.Write("stale/data/0001.txt", MakeLine(31, 1, 0, 1, 1, 1, 1));
    dir.Write("stale/data/0002.txt", MakeLine(32, 1, 0, 1, 1, 1, 1));
    dir.Write("stale/data/0003.txt", badP);
    dir.Write("stale/data/0004.txt", badWidth);
    dir.Write("stale/data/0005.txt", MakeLine(35, 1, 0, 1, 1, 1, 1));
    form.OpenRun(QString::fromStdString((dir.Path() / "stale").string()));
    form.show();
    form.ComboBox2->setCurrentText(QStringLiteral("1"));
    form.Edit2->setText(QStringLiteral("100"));
    form.Button2->Click();
    form.Button5->Click();  // paused before the first tick: step by step from here
    const auto stepOn = [this](std::int32_t to) {
        form.Button3->Click();
        for (int i = 0; i < 200 && form.Playback->FieldNumber != to; ++i)
            QTest::qWait(5);
        ASSERT_EQ(form.Playback->FieldNumber, to);
        QTest::qWait(20);
        if (form.Report->Box() != nullptr)
            form.Report->Box()->done(QMessageBox::Ok);
        QApplication::processEvents();
    };
    QLabel* sum = form.Captions->SumCaption();
    QLabel* track = form.Captions->TrackCaption();
    stepOn(1);
    stepOn(2);
    EXPECT_FALSE(sum->isVisible() || track->isVisible()) << "whole steps need no caption";
    stepOn(3);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("3"));
    EXPECT_EQ(form.Edit9->text(), QStringLiteral("3")) << "field 2's sum";
    EXPECT_TRUE(sum->isVisible());
    EXPECT_EQ(sum->text(), QString::fromUtf8("第 2 场"));
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(track->text(), QString::fromUtf8("第 2 场"));
    EXPECT_EQ(sum->accessibleName(), QString::fromUtf8("仪表所示场数"));
    stepOn(4);
    EXPECT_FALSE(sum->isVisible()) << "field 4's sum is shown";
    EXPECT_EQ(track->text(), QString::fromUtf8("第 2 场"));
    stepOn(5);
    EXPECT_FALSE(sum->isVisible() || track->isVisible()) << "a whole step takes them away";
}

std::string MemoTextOfFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A drive root, as the car's card or smartcar-sample lays it out: the run in its d/.
TEST_F(OpenRun, ADriveRootOpensTheRunInItsDFolderAndSaysSo) {
    dir.Write("root/d/data/0001.txt", MakeLine(20, 1, 0, 1, 1, 1, 1));
    const QString root = QString::fromStdString((dir.Path() / "root").string());
    form.OpenRun(root);
    EXPECT_EQ(form.RunFolder(), root + QStringLiteral("/d"));
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(
        QString::fromUtf8("已打开其中 d 文件夹里的运行")))
        << form.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form.findChild<QMessageBox*>(QStringLiteral("RefusedRun")), nullptr);
}

TEST_F(OpenRun, TheRunExportsToCsvInTheBackground) {
    form.OpenRun(first);
    const QString path = QString::fromStdString((dir.Path() / "first.csv").string());
    QSignalSpy finished(form.Export, &ExportJob::Finished);
    form.ExportRunAsCsv(path);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.front().at(1).toString(), QString()) << "no error";
    std::ostringstream expected;
    ExportRun(first.toStdString(), ExportFormat::Csv, expected);
    std::ifstream written(path.toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(text, expected.str());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31) << "a header and 30 records";

    const QString nowhere = QString::fromStdString((dir.Path() / "none/x.csv").string());
    form.ExportRunAsCsv(nowhere);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.back().at(1).toString().isEmpty()) << "a clear message";
    EXPECT_FALSE(QFile::exists(nowhere));

    // The window keeps the command line's rules: never into the run's own records.
    const QString record = first + QStringLiteral("/data/0005.txt");
    const std::string before = MemoTextOfFile(record);
    form.ExportRunTo(record, ExportFormat::JsonLines);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.back().at(1).toString().contains(QStringLiteral("inside the run's data/")))
        << finished.back().at(1).toString().toStdString();
    EXPECT_EQ(MemoTextOfFile(record), before);

    const QString lines = QString::fromStdString((dir.Path() / "first.jsonl").string());
    form.ExportRunTo(lines, ExportFormat::JsonLines);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(MemoTextOfFile(lines).rfind("{\"field\":1,", 0), 0u);
}

// 图像跟随数据: each step shows its own field's picture, a missing one is the picture
// player's failure and the data goes on; the link box then starts no picture timer.
TEST_F(OpenRun, PicturesFollowTheDataOverStepsBackAndOn) {
    for (int f = 1; f <= 30; ++f) {
        if (f == 3)
            continue;
        WritePicture(f);
    }
    form.OpenRun(first);
    form.SetPicturesFollowData(true);
    EXPECT_TRUE(form.FollowAction->isChecked());
    form.CheckBox1->setChecked(true);
    form.Edit2->setText(QStringLiteral("4"));
    form.ComboBox1->setCurrentText(QStringLiteral("25"));
    form.Button2->Click();
    EXPECT_FALSE(form.ImageTimer->Enabled()) << "the link starts no picture timer";
    const auto shown = [this] { return form.Image1->Picture().pixelColor(0, 0).red(); };
    for (int i = 0; i < 40 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(form.Playback->FieldNumber, 4);
    EXPECT_EQ(shown(), 4);
    QTest::qWait(100);
    EXPECT_EQ(form.Edit7->text(), QStringLiteral("4"));
    const auto failures = form.Problems->Entries();
    const bool pictureFailed = std::any_of(failures.begin(), failures.end(), [](const auto& e) {
        return e.source == QString::fromUtf8("图像播放") &&
               e.workingOn.endsWith(QStringLiteral("d:\\image\\0003.bmp"));
    });
    EXPECT_TRUE(pictureFailed) << "picture 3 is missing: the picture player's failure";

    form.ComboBox2->setCurrentText(QStringLiteral("2"));
    form.Button6->Click();  // back by 2: field 2
    for (int i = 0; i < 20 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(form.Playback->FieldNumber, 2);
    EXPECT_EQ(shown(), 2);
    form.Button3->Click();  // on by 2: field 4
    for (int i = 0; i < 20 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(shown(), 4);

    form.SetPicturesFollowData(false);
    form.Button9->Click();  // restart: the link starts the picture timer again
    EXPECT_TRUE(form.ImageTimer->Enabled());
}

// A go-to from the analysis panels onto a failing field: its own picture while the pictures
// follow the data, whatever the record's fate; the failure in the status line and the
// problems list, no box. The design's own playback onto the same field keeps its box.
TEST_F(OpenRun, AGoToOntoAFailingFieldShowsItsPictureAndSaysSoWithoutABox) {
    std::string cut = MakeLine(35, 1, 0, 1, 2, 3, 4);
    cut.replace(282, 5, "  w! ");  // fails at the widths, after the sum
    dir.Write("first/data/0005.txt", cut);
    std::filesystem::remove(dir.Path() / "first/data/0006.txt");
    for (int f = 1; f <= 8; ++f) {
        WritePicture(f);
    }
    const int y = OpenFirstWithTheStrip();
    form.SetPicturesFollowData(true);
    const auto shown = [this] { return form.Image1->Picture().pixelColor(0, 0).red(); };
    ClickField(4.5, y);
    EXPECT_EQ(shown(), 4);
    const int failuresBefore = form.Problems->rowCount();
    ClickField(5.5, y);
    QApplication::processEvents();
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("5"));
    EXPECT_EQ(shown(), 5) << "the failing field's own picture";
    EXPECT_EQ(form.Report->Box(), nullptr) << "browsing opens no box";
    EXPECT_TRUE(form.statusBar()->currentMessage().contains(QStringLiteral("0005.txt")))
        << form.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form.Problems->rowCount(), failuresBefore + 1);

    // The missing field 6: the picture and the sum box keep field 5's and say so.
    ClickField(6.5, y);
    QApplication::processEvents();
    EXPECT_EQ(shown(), 6) << "its picture is there";
    EXPECT_EQ(form.Report->Box(), nullptr);
    QLabel* sum = form.Captions->SumCaption();
    EXPECT_TRUE(sum->isVisibleTo(&form));
    EXPECT_EQ(sum->text(), QString::fromUtf8("第 5 场"));
    EXPECT_TRUE(form.Captions->SumBoxCaption()->isVisibleTo(&form));
    EXPECT_EQ(form.Captions->SumBoxCaption()->text(), QString::fromUtf8("第 5 场"));
    EXPECT_FALSE(form.Captions->PictureCaption()->isVisibleTo(&form));
    // A missing picture: the panel keeps field 6's and says so.
    std::filesystem::remove(dir.Path() / "first/image/0007.bmp");
    ClickField(7.5, y);
    QApplication::processEvents();
    EXPECT_EQ(shown(), 6);
    EXPECT_TRUE(form.Captions->PictureCaption()->isVisibleTo(&form));
    EXPECT_EQ(form.Captions->PictureCaption()->text(), QString::fromUtf8("第 6 场"));
    EXPECT_EQ(form.Report->Box(), nullptr);

    // The design's own start onto field 5: its box, as the design has it.
    form.Edit4->setText(QStringLiteral("0004"));
    form.Edit2->setText(QStringLiteral("1"));
    form.Button2->Click();
    for (int i = 0; i < 100 && form.Report->Box() == nullptr; ++i)
        QTest::qWait(10);
    ASSERT_NE(form.Report->Box(), nullptr);
    form.Report->Box()->done(QMessageBox::Ok);
}

// The strip and the plots are put on the playheads when a handler has run, not on a clock:
// an idle window with them shown does not wake for them.
TEST_F(OpenRun, TheStripRestsWhileNothingChangesAndFollowsWhatDoes) {
    OpenFirstWithTheStrip();
    form.show();
    form.StripDock->show();
    form.PlotDock->show();
    QTest::qWait(100);
    EXPECT_TRUE(form.StripPoll->Enabled());
    EXPECT_FALSE(form.StripPoll->Armed()) << "nothing changes: no period runs";
    form.Edit4->setText(QStringLiteral("0009"));
    form.Edit2->setText(QStringLiteral("3"));
    form.Button2->Click();
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(20);
    ASSERT_EQ(form.Playback->FieldNumber, 12);
    QTest::qWait(60);
    EXPECT_EQ(form.Strip->DataPlayhead(), 12);
    EXPECT_EQ(form.Plot->Playhead(), 12);
    EXPECT_FALSE(form.StripPoll->Armed()) << "and rests again";
}

// Drive d: standing for a run at start, no folder given: that run is the open run for
// every feature, bookmarks included.
TEST_F(OpenRun, TheRunDriveDStandsForAtStartIsTheOpenRun) {
    SetDriveFolder('d', first.toStdString());
    TForm1 started(QStringLiteral("smartcar-replay"));
    started.SurveyRunFolder();
    started.AddBookmarkAt(3, QStringLiteral("here"));
    EXPECT_TRUE(started.Marks.Beside());
    EXPECT_TRUE(QFile::exists(first + QStringLiteral("/smartcar-bookmarks.json")));
    EXPECT_EQ(started.MarksList->model()->rowCount(), 1);
    // A note with a right-to-left override turns only itself around.
    const QString note = QChar(0x202E) + QStringLiteral("kcart");
    started.AddBookmarkAt(4, note);
    EXPECT_EQ(started.MarksList->model()->index(1, 0).data().toString(),
              QString::fromUtf8("第 4 场 — ") + QChar(0x2068) + note + QChar(0x2069));
}

// 统计 on a long run with a slow value: asked again and again while a worker is busy, the
// window never waits for one; the figures shown at the end are those of the last ask, and
// a panel that goes while its worker works leaves it to finish alone.
TEST(StatsPanelWork, AsksWhileBusyAreTakenUpOnceAndThePanelMayGoAnyTime) {
    std::vector<std::int32_t> fields(200000);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = static_cast<std::int32_t>(i + 1);
    auto model = std::make_shared<RunModel>();
    model->Begin(fields, {});
    FieldRecord record;
    for (const std::int32_t f : fields) {
        RecordOutcome outcome;
        outcome.rowsInRange = true;
        outcome.speed = f % 97;
        model->SetRecord(f, outcome, record);
    }
    RunStrip strip;
    strip.resize(800, 190);
    strip.SetModel(model);
    const auto slow = ParseRunValue("avg1000(avg1000(speed))");
    ASSERT_TRUE(slow.has_value());
    {
        StatsPanel panel(&strip);
        panel.SetValues({*slow});
        panel.SetScope(StatsPanel::Scope::Visible);
        QSignalSpy shown(&panel, &StatsPanel::Shown);
        for (int k = 1; k <= 20; ++k)
            strip.SetView(k * 1000, 150000 + k * 1000), panel.Refresh();
        for (int i = 0; i < 100 && panel.Range() != NumberRange{20000, 169999}; ++i)
            shown.wait(100);
        ASSERT_TRUE(panel.Range().has_value());
        EXPECT_EQ(*panel.Range(), (NumberRange{20000, 169999}));
        EXPECT_LE(shown.count(), 3) << "the asks in between were never worked out one by one";
    }
    {
        StatsPanel going(&strip);
        going.SetValues({*slow});
        going.Refresh();
    }  // gone while its worker works
    QTest::qWait(300);
    QApplication::processEvents();
}

// What the window shows of the data playback: readouts, gauge and the charts' points.
struct Shown {
    QString edit1, edit3, edit9;
    std::vector<QString> memos;
    double gauge;
    std::vector<ChartPoint> speed, setpoint, bands, centres;
    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const TForm1& form) {
    Shown s{form.Edit1->text(),
            form.Edit3->text(),
            form.Edit9->text(),
            {},
            form.iAngularGauge1->Position(),
            form.Speed->Series1->Points(),
            form.Speed->Series4->Points(),
            form.Track->Series2->Points(),
            form.Track->Series5->Points()};
    for (const Memo* m : {form.Memo1, form.Memo2, form.Memo3, form.Memo4, form.Memo5, form.Memo6})
        s.memos.push_back(m->Text());
    return s;
}

TEST_F(OpenRun, AClickOnTheStripShowsAFieldAsAStepOntoItDoes) {
    const int y = OpenFirstWithTheStrip();
    ClickField(17.5, y);
    ASSERT_EQ(form.Edit3->text(), QStringLiteral("17"));
    EXPECT_FALSE(form.Maintimer->Enabled()) << "a stopped playback stays stopped";
    EXPECT_EQ(form.Strip->DataPlayhead(), 17);

    // The same field through the design's own boxes: one field from 16 on.
    TForm1 stepped(QStringLiteral("smartcar-replay"));
    stepped.OpenRun(first);
    stepped.Edit4->setText(QStringLiteral("0016"));
    stepped.Edit2->setText(QStringLiteral("1"));
    stepped.Button2->Click();
    for (int i = 0; i < 100 && stepped.Edit3->text() != QStringLiteral("17"); ++i)
        QTest::qWait(20);
    ASSERT_EQ(stepped.Edit3->text(), QStringLiteral("17"));
    EXPECT_TRUE(ShownBy(form) == ShownBy(stepped));

    // Keys while the strip has the focus: one field on, ten back, the last.
    form.Strip->setFocus();
    QTest::keyClick(form.Strip, Qt::Key_Right);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("18"));
    QTest::keyClick(form.Strip, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("8"));
    QTest::keyClick(form.Strip, Qt::Key_End);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("30"));
    EXPECT_EQ(form.Memo2->Text(), QStringLiteral("  40"));
}

TEST_F(OpenRun, AClickOnAFieldWithoutARecordReportsItAsAStepWould) {
    dir.Write("first/data/0031.txt", "");
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    const int y = OpenFirstWithTheStrip();
    ClickField(12.5, y);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));
    int reports = 0;
    for (int row = 0; row < form.Problems->rowCount(); ++row) {
        const QString text = form.Problems->RowText(row);
        if (text.contains(QStringLiteral("0012.txt"))) {
            ++reports;
            EXPECT_TRUE(text.contains(QStringLiteral("File not found."))) << text.toStdString();
        }
    }
    EXPECT_EQ(reports, 1);
    ClickField(13.5, y);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("13"));
}

TEST_F(OpenRun, ARangePlaysExactlyItsFieldsAndLoopsUntilPaused) {
    form.OpenRun(first);
    WaitForSurvey();
    std::vector<int> shown;
    QObject::connect(form.Edit3, &QLineEdit::textChanged,
                     [&shown](const QString& text) { shown.push_back(text.toInt()); });
    form.PlayFields(5, 8, false);
    form.Maintimer->SetInterval(5);
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(shown, (std::vector<int>{5, 6, 7, 8}));

    shown.clear();
    form.PlayFields(5, 8, true);
    form.Maintimer->SetInterval(5);
    for (int i = 0; i < 200 && shown.size() < 10; ++i)
        QTest::qWait(10);
    ASSERT_GE(shown.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_EQ(shown[k], 5 + static_cast<int>(k % 4)) << k;
    form.Button5->Click();  // pause
    EXPECT_FALSE(form.Maintimer->Enabled());
    form.Button4->Click();  // continue: goes to the range's end and stops there
    for (int i = 0; i < 100 && form.Maintimer->Enabled(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("8"));
    EXPECT_FALSE(form.Maintimer->Enabled());
}

TEST_F(OpenRun, BookmarksShowOnTheStripAndInTheirListAndGoToTheirField) {
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);  // the count box's guard has given the empty box its 1
    form.AddBookmarkAt(21, QStringLiteral("wide turn"));
    form.AddBookmarkAt(4, QString());
    ASSERT_EQ(form.MarksList->model()->rowCount(), 2);
    EXPECT_EQ(form.MarksList->model()->index(0, 0).data().toString(), QString::fromUtf8("第 4 场"));
    EXPECT_EQ(form.MarksList->model()->index(1, 0).data().toString(),
              QString::fromUtf8("第 21 场 — \u2068wide turn\u2069"));
    EXPECT_TRUE(form.MarksWhere->text().contains(QStringLiteral("smartcar-bookmarks.json")));
    emit form.MarksList->clicked(form.MarksList->model()->index(1, 0));
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("21"));

    // The window's export carries them.
    const QString path = QString::fromStdString((dir.Path() / "marked.csv").string());
    QSignalSpy finished(form.Export, &ExportJob::Finished);
    form.ExportRunAsCsv(path);
    ASSERT_TRUE(finished.wait(10000));
    std::ifstream written(path.toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(text.find(",status,bookmark\r\n"), std::string::npos);
    EXPECT_NE(text.find(",ok,wide turn\r\n"), std::string::npos);

    // Kept beside the run: a window opened on it again has them.
    TForm1 again(QStringLiteral("smartcar-replay"));
    again.OpenRun(first);
    EXPECT_EQ(again.MarksList->model()->rowCount(), 2);
}

TEST_F(OpenRun, ADoubleClickOnAProblemOrASurveyLineGoesToItsField) {
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);
    form.GoToField(12);  // reports the missing record
    form.GoToField(3);
    form.ShowProblems();
    auto* problems = form.findChild<ProblemsWindow*>();
    ASSERT_NE(problems, nullptr);
    int row = -1;
    for (int r = 0; r < form.Problems->rowCount(); ++r) {
        if (form.Problems->RowText(r).contains(QStringLiteral("0012.txt")))
            row = r;
    }
    ASSERT_GE(row, 0);
    emit problems->Table()->doubleClicked(form.Problems->index(row, 0));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));

    form.ShowSurvey();
    auto* survey = form.findChild<SurveyWindow*>();
    ASSERT_NE(survey, nullptr);
    auto* model = survey->Lines()->model();
    int missing = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString().contains(QString::fromUtf8("0012")))
            missing = r;
    }
    ASSERT_GE(missing, 0);
    form.GoToField(3);
    emit survey->Lines()->doubleClicked(model->index(missing, 0));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("d:\\data\\0012.txt"));
}

TEST_F(OpenRun, ReloadTakesInNewFilesAndKeepsThePlayheadAndTheView) {
    form.OpenRun(first);
    WaitForSurvey();
    QTest::qWait(600);
    form.GoToField(7);
    form.Strip->resize(900, 190);
    QWheelEvent zoom(QPointF(300, 100), form.Strip->mapToGlobal(QPointF(300, 100)), QPoint(),
                     QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Strip, &zoom);
    const auto view = form.Strip->View();
    ASSERT_LT(view.second - view.first, 30);
    dir.Write("first/data/0031.txt", MakeLine(41, 1, 0, 1, 1, 1, 1));
    QSignalSpy done(form.Survey, &SurveyJob::Finished);
    form.ReloadAction->trigger();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(form.Model()->Size(), 31u);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("7"));
    EXPECT_EQ(form.Playback->FieldNumber, 7);
    EXPECT_EQ(form.Strip->View(), view);
    EXPECT_EQ(form.ReloadAction->shortcut(), QKeySequence(QKeySequence::Refresh));
}

TEST_F(OpenRun, TheStripTellsAFieldAndMovesThePicturesFromItsPictureLanes) {
    std::filesystem::remove(dir.Path() / "first/data/0012.txt");
    std::string bad = MakeLine(20, 1, 0, 1, 1, 1, 1);
    bad.replace(8, 5, "  x  ");
    dir.Write("first/data/0013.txt", bad);
    const int y = OpenFirstWithTheStrip();
    const auto tip = [&](double field) {
        return form.Strip->TooltipAt(QPoint(form.Strip->XOfField(field), y)).toStdString();
    };
    EXPECT_NE(tip(7.5).find("速度 17"), std::string::npos) << tip(7.5);
    EXPECT_NE(tip(7.5).find("d:\\data\\0007.txt"), std::string::npos) << tip(7.5);
    EXPECT_NE(tip(12.5).find("缺记录"), std::string::npos) << tip(12.5);
    EXPECT_NE(tip(13.5).find("解码失败（DecodeCentres）"), std::string::npos) << tip(13.5);
    EXPECT_NE(tip(13.5).find("is not a valid integer value"), std::string::npos) << tip(13.5);

    // A click on the picture lane moves the pictures, not the data.
    const int pictureY = form.Strip->LaneRect(RunStrip::Lane::Pictures).center().y();
    form.GoToField(3);
    QTest::mouseClick(form.Strip, Qt::LeftButton, {}, QPoint(form.Strip->XOfField(20.5), pictureY));
    EXPECT_EQ(form.Pictures->ImageNumber, 20);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("3"));
    // With the pictures following the data, a click on a record moves both.
    form.SetPicturesFollowData(true);
    ClickField(25.5, y);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("25"));
    EXPECT_EQ(form.Pictures->ImageNumber, 25);
    form.SetPicturesFollowData(false);
}

TEST_F(OpenRun, StatisticsShowTheFiguresOfTheRunOrOfTheSelectedRange) {
    OpenFirstWithTheStrip();
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    // Speeds 11 .. 40 over fields 1 .. 30.
    ASSERT_EQ(form.Stats->Table()->rowCount(), 6);
    const auto cell = [&](int row, int column) {
        return form.Stats->Table()->item(row, column)->text().toStdString();
    };
    EXPECT_EQ(cell(0, 0), "speed");
    EXPECT_EQ(cell(0, 1), "30");
    EXPECT_EQ(cell(0, 4), "11");
    EXPECT_EQ(cell(0, 5), "40");
    EXPECT_EQ(cell(0, 6), "25.5");
    EXPECT_EQ(form.Stats->Tsv().toStdString(),
              StatsText(RunStatistics(*form.Model(), {1, 30}, StandardValues()), {1, 30}, true));

    // A histogram of the chosen value: 30 speeds 11 .. 40 in 30 bins, one in each.
    ASSERT_TRUE(form.Stats->Histogram().has_value());
    EXPECT_EQ(form.Stats->Histogram()->low, 11);
    EXPECT_EQ(form.Stats->Histogram()->high, 40);
    EXPECT_EQ(std::count(form.Stats->Histogram()->counts.begin(),
                         form.Stats->Histogram()->counts.end(), 1u),
              30);

    form.Stats->SetScope(StatsPanel::Scope::Selection);
    EXPECT_EQ(form.Stats->Table()->rowCount(), 0) << "nothing selected";
    form.Strip->SetSelection(21, 10);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(form.Stats->Range(), (NumberRange{10, 21}));
    EXPECT_EQ(cell(0, 1), "12");
    EXPECT_EQ(cell(0, 4), "20");
    EXPECT_EQ(cell(0, 5), "31");
}

TEST_F(OpenRun, ThePlotFollowsTheStripAndTheStripFollowsThePlot) {
    OpenFirstWithTheStrip();
    form.Strip->SetView(5, 15);
    form.Plot->resize(600, 160);
    QImage image(form.Plot->size(), QImage::Format_RGB32);
    form.Plot->render(&image);
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().left()), 5);
    emit form.Plot->ViewRequested(10, 20);
    EXPECT_EQ(form.Strip->View(), (std::pair<double, double>(10, 20)));
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().left()), 10);
    emit form.Plot->FieldChosen(12);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("12"));

    // The second run (fields 101 .. 130, moving from the first) lines up with the first.
    QSignalSpy compared(form.CompareSurvey, &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    EXPECT_TRUE(form.Plot->HasComparison());
    EXPECT_EQ(form.Plot->ComparisonOffset(), -100);
    EXPECT_EQ(form.RunFolder(), first) << "the window's own run stays";
}

TEST_F(OpenRun, ASecondRunReachesEveryPlotTheStripAndTheStatistics) {
    OpenFirstWithTheStrip();
    ValuePlot* added = form.AddPlot({RunValue{RunValue::Kind::P}});
    ASSERT_EQ(form.Plots.size(), 2u);
    EXPECT_TRUE(form.Strip->LaneRect(RunStrip::Lane::Comparison).isEmpty());
    QSignalSpy compared(form.CompareSurvey, &SurveyJob::Finished);
    form.OpenComparisonRun(second);
    ASSERT_TRUE(compared.wait(10000));
    EXPECT_TRUE(added->HasComparison());
    EXPECT_EQ(added->ComparisonOffset(), -100);

    // The ghost lane: the second run's records where they line up, nothing past its end.
    const QRect lane = form.Strip->LaneRect(RunStrip::Lane::Comparison);
    ASSERT_FALSE(lane.isEmpty());
    EXPECT_GT(lane.top(), form.Strip->LaneRect(RunStrip::Lane::Pictures).bottom());
    // Moved ten fields on, the second run (101 .. 130) ends at 20 here, within this run.
    form.SetComparisonOffset(-110);
    form.Strip->SetView(0, 60);
    EXPECT_EQ(form.Strip->View(), (std::pair<double, double>(1, 31))) << "this run's ends";
    QImage strip(form.Strip->size(), QImage::Format_RGB32);
    form.Strip->render(&strip);
    const int recordsY = lane.top() + 2;
    const QColor decoded = strip.pixelColor(form.Strip->XOfField(15.5), recordsY);
    EXPECT_GT(decoded.green(), decoded.red()) << "a decoded record, lighter";
    EXPECT_EQ(strip.pixelColor(form.Strip->XOfField(25.5), recordsY), QColor(Qt::white))
        << "the second run ends at 130, that is 20 here";
    EXPECT_NE(form.Strip->TooltipAt(QPoint(form.Strip->XOfField(15.5), recordsY))
                  .toStdString()
                  .find("对比运行第 125 场"),
              std::string::npos);
    form.SetComparisonOffset(-100);

    // A move of the offset on one plot moves the others, the strip and the statistics.
    QSignalSpy shown(form.Stats, &StatsPanel::Shown);
    form.Stats->Refresh();
    ASSERT_TRUE(shown.wait(5000));
    emit added->ComparisonOffsetChanged(-90);
    EXPECT_EQ(form.Plot->ComparisonOffset(), -90);
    EXPECT_NE(form.Strip->TooltipAt(QPoint(form.Strip->XOfField(15.5), recordsY))
                  .toStdString()
                  .find("对比运行第 105 场"),
              std::string::npos);
    ASSERT_TRUE(shown.wait(5000));
    const auto cell = [&](int row, int column) {
        return form.Stats->Table()->item(row, column)->text().toStdString();
    };
    // Fields 1 .. 30 here against 91 .. 120 there, of which 101 .. 120 exist: speed 90.
    ASSERT_GE(form.Stats->Table()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), "speed");
    EXPECT_EQ(cell(1, 0), "speed（对比）");
    EXPECT_EQ(cell(1, 1), "20");
    EXPECT_EQ(cell(1, 2), "10") << "91 .. 100 are missing there";
    EXPECT_EQ(cell(1, 6), "90");
    EXPECT_EQ(cell(2, 0), "speed 差");
    EXPECT_EQ(cell(2, 1), "10");
    EXPECT_EQ(cell(2, 6), "-64.5");
    EXPECT_NE(form.Stats->Tsv().toStdString().find("speed（对比）\t20\t10\t0\t90\t90\t90"),
              std::string::npos)
        << form.Stats->Tsv().toStdString();

    // The statistics cover the plots' values too: p from the added plot is standard; a
    // derived one is added.
    added->SetValues({RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})});
    ASSERT_TRUE(shown.wait(5000));
    bool found = false;
    for (int r = 0; r < form.Stats->Table()->rowCount(); ++r)
        found = found || cell(r, 0) == "d(speed)";
    EXPECT_TRUE(found);

    // Closing the second run takes it from everything.
    emit added->ComparisonCloseRequested();
    EXPECT_FALSE(form.Plot->HasComparison());
    EXPECT_FALSE(added->HasComparison());
    EXPECT_TRUE(form.Strip->LaneRect(RunStrip::Lane::Comparison).isEmpty());
}

// A run written while it is open: what lands goes into the model and the strip, 跟随最新
// shows each new record through the step, a look back leaves it, End comes back, a record
// landing out of order is taken by surveying again, a folder gone is said.
TEST_F(OpenRun, ARunWrittenWhileOpenIsFollowed) {
    OpenFirstWithTheStrip();
    ASSERT_TRUE(form.Watching());
    const auto write = [&](int field) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/data/%.4d.txt", first.toStdString().c_str(), field);
        test::WriteLocked(name, MakeLine(10 + field, 1, 0, 1, 1, 1, 1));
    };
    write(31);
    QTRY_COMPARE_WITH_TIMEOUT(form.Model()->Size(), std::size_t{31}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form.WatchStatus->text().contains(QStringLiteral("31")), 5000);
    EXPECT_EQ(form.Model()->Speed(30), std::optional<std::int32_t>(41));
    EXPECT_EQ(form.Edit3->text(), QString()) << "not followed: nothing moves";
    // The strip shows the whole run, now to 31, and so does the plot; the status bar's
    // counts follow the model as it grows.
    QTest::qWait(300);
    EXPECT_EQ(form.Plot->FieldAtX(form.Plot->PlotRect().right()), 31);
    QTRY_VERIFY_WITH_TIMEOUT(
        form.RunStatus->text().contains(QString::fromUtf8("记录 31 (0001–0031)")), 5000);

    form.FollowNewestAction->setChecked(true);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("31")) << "the newest shown at once";
    write(32);
    QTRY_COMPARE_WITH_TIMEOUT(form.Edit3->text(), QStringLiteral("32"), 5000);
    EXPECT_EQ(MemoText(form.Memo2), "  42") << "shown by the step, as played";
    form.Strip->SetView(0, 10);
    EXPECT_FALSE(form.FollowNewestAction->isChecked()) << "a look back leaves it";
    form.Strip->setFocus();
    QTest::keyClick(form.Strip, Qt::Key_End);
    EXPECT_TRUE(form.FollowNewestAction->isChecked());

    // 34 before 33: 33 goes between, so the run is surveyed again and keeps the playhead.
    write(34);
    QTRY_COMPARE_WITH_TIMEOUT(form.Edit3->text(), QStringLiteral("34"), 5000);
    write(33);
    QTRY_VERIFY_WITH_TIMEOUT(form.Model()->IndexOf(33).has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(form.Watching(), 10000);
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
    QTRY_VERIFY_WITH_TIMEOUT(form.WatchStatus->text().contains(QStringLiteral("已不在")), 5000);
    EXPECT_TRUE(form.Model()->IndexOf(34).has_value()) << "what was shown stays";
    ASSERT_TRUE(QDir().rename(elsewhere, first));
}

TEST_F(OpenRun, AnAddedPlotFollowsTheStripAndClosingItRemovesIt) {
    OpenFirstWithTheStrip();
    form.Strip->SetView(5, 15);
    ValuePlot* added = form.AddPlot({RunValue{RunValue::Kind::Sum}});
    added->resize(600, 160);
    EXPECT_EQ(added->FieldAtX(added->PlotRect().left()), 5);
    emit form.Plot->ViewRequested(10, 20);
    EXPECT_EQ(added->FieldAtX(added->PlotRect().left()), 10) << "zoom one, all follow";
    form.GoToField(12);
    form.PollStrip();
    EXPECT_NE(added->LegendText().toStdString().find("第 12 场"), std::string::npos);
    EXPECT_EQ(form.PlotDocks[1]->objectName(), QStringLiteral("PlotDock2"));
    form.PlotDocks[1]->close();
    EXPECT_EQ(form.Plots.size(), 1u);
    EXPECT_EQ(form.PlotDocks.size(), 1u);
}

// The panels' layout is remembered from one start to the next and 恢复默认布局 brings the
// first start's back; the design's own controls start from their design values regardless.
TEST(WindowLayout, PanelsAreRememberedAndTheDefaultComesBack) {
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        EXPECT_FALSE(a.StripDock->isVisible()) << "no room below the design on this screen";
        a.StripAction->trigger();
        a.MarksDock->show();
        a.Plot->SetValues(
            {RunValue{RunValue::Kind::Sum},
             RunValue::Of(RunValue::Kind::Difference, RunValue{RunValue::Kind::Speed})});
        a.Edit2->setText(QStringLiteral("77"));
        a.SetPicturesFollowData(true);
        a.close();
    }
    {
        TForm1 b(QStringLiteral("smartcar-replay"));
        b.ShowAsDesigned();
        EXPECT_TRUE(b.StripDock->isVisible()) << "the user's own choice wins";
        EXPECT_TRUE(b.MarksDock->isVisible());
        EXPECT_TRUE(b.PicturesFollowData());
        ASSERT_EQ(b.Plot->Values().size(), 2u);
        EXPECT_EQ(b.Plot->Values()[1].Name(), "d(speed)");
        EXPECT_EQ(b.Edit2->text(), QString());
        b.RestoreDefaultLayout();
        EXPECT_FALSE(b.StripDock->isVisible());
        EXPECT_FALSE(b.MarksDock->isVisible());
        EXPECT_FALSE(b.PicturesFollowData());
        b.close();
    }
    TForm1 c(QStringLiteral("smartcar-replay"));
    c.ShowAsDesigned();
    EXPECT_FALSE(c.StripDock->isVisible());
    EXPECT_EQ(c.Plot->Values(), (std::vector<RunValue>{RunValue{RunValue::Kind::Speed}}));
    c.close();
}

TEST(WindowLayout, SeveralPlotsAreRememberedFromOneStartToTheNext) {
    const RunValue p{RunValue::Kind::P}, width{RunValue::Kind::Width, 7};
    {
        TForm1 a(QStringLiteral("smartcar-replay"));
        a.ShowAsDesigned();
        a.AddPlot({p});
        a.AddPlot({width, p})->parentWidget()->show();
        a.close();
    }
    TForm1 b(QStringLiteral("smartcar-replay"));
    b.ShowAsDesigned();
    ASSERT_EQ(b.Plots.size(), 3u);
    EXPECT_EQ(b.Plots[1]->Values(), std::vector<RunValue>{p});
    EXPECT_EQ(b.Plots[2]->Values(), (std::vector<RunValue>{width, p}));
    EXPECT_TRUE(b.PlotDocks[2]->isVisible());
    b.RestoreDefaultLayout();
    EXPECT_EQ(b.Plots.size(), 1u);
    b.close();
}

// 保存布局… / 载入布局…: a layout file round-trips; a file that is damaged, from a newer
// version or names a value that does not exist says so and the rest loads.
TEST(WindowLayout, ALayoutFileRoundTripsAndABadOneSaysWhatIsWrong) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "team.json").string());
    const RunValue sum{RunValue::Kind::Sum}, centre{RunValue::Kind::Centre, 3};
    TForm1 form(QStringLiteral("smartcar-replay"));
    form.ShowAsDesigned();
    form.Plot->SetValues({sum});
    form.AddPlot({centre, sum});
    form.StatsDock->show();
    form.SaveLayoutTo(path);

    form.RestoreDefaultLayout();
    ASSERT_EQ(form.Plots.size(), 1u);
    ASSERT_FALSE(form.StatsDock->isVisible());
    EXPECT_EQ(form.LoadLayoutFrom(path), QStringList());
    ASSERT_EQ(form.Plots.size(), 2u);
    EXPECT_EQ(form.Plots[0]->Values(), std::vector<RunValue>{sum});
    EXPECT_EQ(form.Plots[1]->Values(), (std::vector<RunValue>{centre, sum}));
    EXPECT_TRUE(form.StatsDock->isVisible());

    struct Case {
        const char* what;
        std::string text;
        const char* said;   // a part of the one problem reported
        std::size_t plots;  // the plots after loading
    };
    const Case cases[] = {
        {"damaged", "{\"format\": \"smartcar-replay layout\", \"plots\": [", "已损坏", 2},
        {"not a layout", "{\"format\": \"something else\"}", "不是", 2},
        {"newer",
         "{\"format\": \"smartcar-replay layout\", \"version\": 9, \"plots\": "
         "[{\"values\": [\"p\"]}]}",
         "较新的版本", 1},
        {"unknown value",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"warp\", \"k\"]}, {}]}",
         "没有叫“warp”的值", 2},
        {"a value too long",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"" +
             std::string(201, 'p') + "\", \"k\"]}]}",
         "最多 200 个", 1},
        {"an average too wide",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"plots\": [{\"values\": [\"avg100001(speed)\", \"k\"]}]}",
         "1 到 100000", 1},
        {"damaged places",
         "{\"format\": \"smartcar-replay layout\", \"version\": 1, "
         "\"docks\": \"@@@\", \"plots\": [{\"values\": [\"b\"]}]}",
         "面板的位置", 1},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.Path() / "bad.json") << c.text;
        const QStringList problems =
            form.LoadLayoutFrom(QString::fromStdString((dir.Path() / "bad.json").string()));
        ASSERT_EQ(problems.size(), 1) << c.what << ": " << problems.join('|').toStdString();
        EXPECT_NE(problems[0].toStdString().find(c.said), std::string::npos)
            << c.what << ": " << problems[0].toStdString();
        EXPECT_EQ(form.Plots.size(), c.plots) << c.what;
    }
    // What the newer and the unknown-value files held was taken.
    EXPECT_EQ(form.Plots[0]->Values(), std::vector<RunValue>{RunValue{RunValue::Kind::B}});

    // Far more than anyone reads: held to the limits, and said in a few lines.
    std::string many = "{\"format\": \"smartcar-replay layout\", \"version\": 1, \"plots\": [";
    for (int k = 0; k < 200; ++k) {
        many += k == 0 ? "{\"values\": [" : ", {\"values\": [";
        for (int v = 0; v < (k == 0 ? 20000 : 2); ++v)
            many += (v == 0 ? "\"" : ", \"") + std::string(v % 2 == 0 ? "speed" : "w") +
                    std::to_string(v) + "\"";
        many += "]}";
    }
    many += "]}";
    std::ofstream(dir.Path() / "many.json") << many;
    const QStringList said =
        form.LoadLayoutFrom(QString::fromStdString((dir.Path() / "many.json").string()));
    EXPECT_EQ(form.Plots.size(), kMostPlots);
    EXPECT_LE(said.size(), 8) << said.join('|').toStdString();
    EXPECT_TRUE(said.join('|').contains(QString::fromUtf8("最多 16 个，其余 184 个")))
        << said.join('|').toStdString();
    form.close();
}

}  // namespace
}  // namespace smartcar

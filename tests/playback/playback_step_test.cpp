/*
 * Plays records through the playback one MaintimerTimer call at a time, after a Button2 start, and
 * reads back memos, sum, gauge, chart calls and timer state. The checks pin the order inside a
 * step: fixed chart calls, header texts, row count, centres, p, b and k, sum, widths, speed point,
 * track picture. The step's end, with its count test, runs after a failed field too. A failing
 * stage leaves the earlier ones on screen, so moving a stage changes which readouts are filled.
 */
#include <gtest/gtest.h>

#include "controls/handler_dispatch.h"

#include "playback_rig.h"
#include "support/record_lines.h"
#include "support/recording_observer.h"

namespace smartcar {
namespace {

using test::MakeLine;
using test::PlaybackRig;

class PlaybackStep : public ::testing::Test {
  protected:
    // Ten good records, each with its field number as speed and 3 + field rows.
    void WriteRun(int first, int last) {
        // The second argument is the last row index, so 3 gives four rows. Field 2 has speed 2,
        // centres 20 to 23, p 1, b 2, k 2 (sum 5) and widths 7 to 10.
        for (int f = first; f <= last; ++f)
            rig.WriteRecord(f, MakeLine(f, 3, 10 * f, 1, 2, f, 7));
    }
    DataPlayback& P() { return *rig.Playback; }
    PlaybackRig rig;
};

// Last row index 2 gives three centres from -5 and three widths from 40. The sum is p + b + k =
// 100 - 20 + 3 = 83 and goes to both Edit9 and the gauge. The plotted point carries field 1, speed
// 52 and setpoint 50; the picture call carries the last row index.
TEST_F(PlaybackStep, StartThenOneStepFillsEveryReadout) {
    rig.WriteRecord(1, MakeLine(52, 2, -5, 100, -20, 3, 40));
    rig.C().Edit2->setText("1");
    P().Button2Click();
    EXPECT_EQ(P().SpeedSetpoint, 50);
    EXPECT_EQ(P().FieldNumber, 0);
    EXPECT_TRUE(rig.Maintimer.Enabled());
    EXPECT_TRUE(rig.C().Button5->isEnabled());
    EXPECT_FALSE(rig.C().Button2->isEnabled());
    EXPECT_EQ(rig.pictureStarts, 0) << "the link box is unticked";

    P().MaintimerTimer();
    EXPECT_EQ(rig.Text(rig.C().Edit1), "d:\\data\\0001.txt");
    EXPECT_EQ(rig.MemoOf(1), MakeLine(52, 2, -5, 100, -20, 3, 40));
    EXPECT_EQ(rig.MemoOf(2), "  52");
    EXPECT_EQ(rig.MemoOf(3), "   2");
    EXPECT_EQ(rig.MemoOf(4), "-5 -4 -3 ");
    EXPECT_EQ(rig.MemoOf(5), "p=     100\r\nb=     -20\r\nk=       3");
    EXPECT_EQ(rig.MemoOf(6), "282\r\n(0)40  (1)41  (2)42  ");
    EXPECT_EQ(rig.Text(rig.C().Edit9), "83");
    EXPECT_EQ(rig.C().iAngularGauge1->Position(), 83);
    EXPECT_EQ(rig.Text(rig.C().Edit3), "1");
    EXPECT_EQ(rig.Charts.calls,
              (std::vector<std::string>{"AddCentreReference", "AddSetpointEnds 50",
                                        "PlotSpeedPoint 1 52 50", "RedrawTrackPicture 2"}));
}

// Record 11 exists, so a stop after field 10 comes from the count and not from a missing file.
TEST_F(PlaybackStep, PlaysTheCountFromTheFieldAfterTheStartFieldAndStops) {
    WriteRun(1, 11);
    rig.C().Edit2->setText("10");
    P().Button2Click();
    for (int f = 1; f <= 10; ++f) {
        ASSERT_TRUE(rig.Maintimer.Enabled()) << "stopped early before field " << f;
        P().MaintimerTimer();
        EXPECT_EQ(rig.Text(rig.C().Edit1),
                  "d:\\data\\" + std::string(f < 10 ? "000" : "00") + std::to_string(f) + ".txt");
    }
    EXPECT_FALSE(rig.Maintimer.Enabled());
    EXPECT_EQ(rig.Text(rig.C().Edit3), "10");
}

// Start converts Edit5 into the setpoint, then zeroes FieldNumber, then converts Edit4, and only
// after that touches timer and buttons. An empty Edit4 thus leaves setpoint 60 and number 0, while
// letters in Edit5 leave both as they were. Presetting 7 makes a reset visible.
TEST_F(PlaybackStep, StartFailuresLeaveWhatTheyReached) {
    rig.C().Edit4->setText("");
    rig.C().Edit5->setText("60");
    P().FieldNumber = 7;
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().Button2Click(); }),
              "'' is not a valid integer value");
    EXPECT_EQ(P().SpeedSetpoint, 60);
    EXPECT_EQ(P().FieldNumber, 0);
    EXPECT_FALSE(rig.Maintimer.Enabled());
    EXPECT_TRUE(rig.C().Button2->isEnabled());
    EXPECT_FALSE(rig.C().Button5->isEnabled());

    rig.C().Edit4->setText("0000");
    rig.C().Edit5->setText("fast");
    P().FieldNumber = 7;
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().Button2Click(); }),
              "'fast' is not a valid integer value");
    EXPECT_EQ(P().FieldNumber, 7);
    EXPECT_EQ(P().SpeedSetpoint, 60);
    EXPECT_FALSE(rig.Maintimer.Enabled());
}

// Each failing place of the step: its message, and what is and is not on screen after it.
struct FailingRecord {
    const char* what;
    std::function<std::string()> line;  // empty text: no file at all
    std::string message;
    // True means the memo holds text after the failure. The earlier good record filled them all,
    // so an empty one shows that the step cleared it and failed before refilling it.
    bool memo1to3, memo4, memo5;
    std::string memo6;
    // False means Edit9 and the gauge still show the earlier 10 + 20 + 30 = 60, since a step does
    // not clear them; true means the new 1 + 1 + 1 = 3.
    bool newSum;
    std::vector<std::string> chartCalls;
};

TEST_F(PlaybackStep, AFailingStepShowsWhatItReachedAndKeepsTheTimerOn) {
    const std::vector<std::string> fixed = {"AddCentreReference", "AddSetpointEnds 50"};
    const FailingRecord table[] = {
        {"missing file", nullptr, "File not found", false, false, false, "", false, fixed},
        {"row count",
         [] {
             auto l = MakeLine(5, 2, 0, 1, 1, 1, 1);
             l.replace(4, 4, " 2 x");
             return l;
         },
         "' 2 x' is not a valid integer value", true, false, false, "", false, fixed},
        {"speed",
         [] {
             // Speed is the first field of the line but converts after the row count, so this
             // fails with the header memos filled and the centres memo empty.
             auto l = MakeLine(5, 2, 0, 1, 1, 1, 1);
             l.replace(0, 4, "5 kh");
             return l;
         },
         "'5 kh' is not a valid integer value", true, false, false, "", false, fixed},
        {"centre",
         [] {
             // Offset 13 is the second centre, as centres begin at 8 and take 5 characters. Memo 4
             // stays empty although row 0 is good: the centres are shown only once all of them
             // convert.
             auto l = MakeLine(5, 2, 0, 1, 1, 1, 1);
             l.replace(13, 5, "  1.5");
             return l;
         },
         "'  1.5' is not a valid integer value", true, false, false, "", false, fixed},
        {"k",
         [] {
             // The k text fills 274 to 281, and a sign without digits does not convert. The p, b
             // and k texts and the head of the widths memo are already shown when the sum fails.
             auto l = MakeLine(5, 2, 0, 1, 1, 1, 1);
             l.replace(274, 8, "       -");
             return l;
         },
         "'       -' is not a valid integer value", true, true, true, "282\r\n", false, fixed},
        {"width", [] { return MakeLine(5, 2, 0, 1, 1, 1, 1).substr(0, 287) + "   x"; },
         "'   x' is not a valid integer value", true, true, true, "282\r\n", true, fixed},
    };
    for (const auto& row : table) {
        PlaybackRig r;
        r.WriteRecord(1, MakeLine(9, 1, 0, 10, 20, 30, 5));  // an earlier good record
        if (row.line)
            r.WriteRecord(2, row.line());
        // A count of 100 keeps the count stop out of play, so the timer check below shows the
        // effect of the failure alone.
        r.C().Edit2->setText("100");
        r.Playback->Button2Click();
        r.Playback->MaintimerTimer();
        r.Charts.calls.clear();
        EXPECT_EQ(PlaybackRig::FailureOf([&] { r.Playback->MaintimerTimer(); }), row.message)
            << row.what;
        EXPECT_EQ(r.Text(r.C().Edit1), "d:\\data\\0002.txt") << row.what;
        EXPECT_EQ(r.MemoOf(1).empty(), !row.memo1to3) << row.what;
        EXPECT_EQ(r.MemoOf(3).empty(), !row.memo1to3) << row.what;
        EXPECT_EQ(r.MemoOf(4).empty(), !row.memo4) << row.what;
        EXPECT_EQ(r.MemoOf(5).empty(), !row.memo5) << row.what;
        EXPECT_EQ(r.MemoOf(6), row.memo6) << row.what;
        EXPECT_EQ(r.Text(r.C().Edit9), row.newSum ? "3" : "60") << row.what;
        EXPECT_EQ(r.C().iAngularGauge1->Position(), row.newSum ? 3 : 60) << row.what;
        EXPECT_EQ(r.Text(r.C().Edit3), "2") << row.what << ": the step's end runs after a failure";
        EXPECT_EQ(r.Playback->FieldNumber, 2) << row.what;
        EXPECT_TRUE(r.Maintimer.Enabled()) << row.what;
        EXPECT_EQ(r.Charts.calls, row.chartCalls) << row.what;
    }
}

// The refused plot throws after the widths memo is complete, so the track picture is not redrawn,
// but the step's end still writes the field number.
TEST_F(PlaybackStep, ARefusedSpeedAxisEndsTheStepBeforeTheTrackPicture) {
    WriteRun(1, 2);
    rig.C().Edit2->setText("100");
    P().Button2Click();
    P().MaintimerTimer();
    rig.Charts.calls.clear();
    rig.Charts.refusePlotWith = "Axis Maximum Value must be >= Minimum";
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().MaintimerTimer(); }),
              "Axis Maximum Value must be >= Minimum");
    EXPECT_EQ(rig.Charts.calls,
              (std::vector<std::string>{"AddCentreReference", "AddSetpointEnds 50"}));
    EXPECT_EQ(rig.MemoOf(6), "282\r\n(0)7  (1)8  (2)9  (3)10  ");
    EXPECT_EQ(rig.Text(rig.C().Edit3), "2");
}

// The last row index must lie in 0 to 49. Outside it the step does not throw: it stops after the
// header memos, keeps the earlier sum 60 and still reaches the count test, which ends the run at
// 2.
TEST_F(PlaybackStep, RowCountsOutOfRangeShowTheHeaderAndRunTheStopRules) {
    for (const char* rows : {"  50", "  -1"}) {
        PlaybackRig r;
        r.WriteRecord(1, MakeLine(9, 1, 0, 10, 20, 30, 5));
        auto line = MakeLine(7, 2, 0, 1, 1, 1, 1);
        line.replace(4, 4, rows);
        r.WriteRecord(2, line);
        r.C().Edit2->setText("2");
        r.Playback->Button2Click();
        r.Playback->MaintimerTimer();
        r.Charts.calls.clear();
        r.Playback->MaintimerTimer();
        EXPECT_EQ(r.MemoOf(3), rows);
        EXPECT_FALSE(r.MemoOf(1).empty());
        EXPECT_TRUE(r.MemoOf(4).empty() && r.MemoOf(5).empty() && r.MemoOf(6).empty()) << rows;
        EXPECT_EQ(r.Text(r.C().Edit9), "60") << rows;
        EXPECT_EQ(r.Charts.calls,
                  (std::vector<std::string>{"AddCentreReference", "AddSetpointEnds 50"}));
        EXPECT_EQ(r.Text(r.C().Edit3), "2") << rows;
        EXPECT_FALSE(r.Maintimer.Enabled()) << "the count stop still fires";
    }
}

// A failure does not take back the field number, so the tick after missing field 3 reads field 4
// instead of trying 3 again.
TEST_F(PlaybackStep, AMissingRecordMidRunIsReportedAndTheNextTickGoesOn) {
    WriteRun(1, 2);
    WriteRun(4, 5);
    rig.C().Edit2->setText("5");
    P().Button2Click();
    P().MaintimerTimer();
    P().MaintimerTimer();
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().MaintimerTimer(); }), "File not found");
    EXPECT_EQ(rig.Text(rig.C().Edit3), "3");
    P().MaintimerTimer();
    EXPECT_EQ(rig.Text(rig.C().Edit3), "4");
    EXPECT_EQ(rig.MemoOf(2), "   4");
}

// A failed field counts toward the run like a good one. With no record written at all the message
// is "Invalid filename", while a gap among records gives "File not found".
TEST_F(PlaybackStep, ACountOfOneOnAnEmptyFolderStopsAfterOneFailure) {
    rig.C().Edit2->setText("1");
    P().Button2Click();
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().MaintimerTimer(); }), "Invalid filename");
    EXPECT_FALSE(rig.Maintimer.Enabled()) << "the run stops at its count";
    EXPECT_EQ(rig.Text(rig.C().Edit3), "1");
}

// The count test runs even after the field failed, and here it fails as well; neither error hides
// the other. Without a readable count the timer stays on.
TEST_F(PlaybackStep, WhenTheFieldAndTheStopTestBothFailBothAreReportedFieldFirst) {
    test::RecordingObserver recorder;
    P().Button2Click();
    rig.C().Edit2->setText("x");
    RunHandler("Maintimer", HandlerKind::Timer, [&] { P().MaintimerTimer(); });
    EXPECT_EQ(recorder.said,
              (std::vector<std::string>{"Maintimer failed: Invalid filename",
                                        "Maintimer failed: 'x' is not a valid integer value"}));
    EXPECT_TRUE(rig.Maintimer.Enabled());
}

// The count converts before Edit3 is written, so Edit3 still says 1 although record 2 is in the
// memos.
TEST_F(PlaybackStep, EmptiedCountBoxFailsAfterTheRecordIsShown) {
    WriteRun(1, 2);
    rig.C().Edit2->setText("10");
    P().Button2Click();
    P().MaintimerTimer();
    rig.C().Edit2->setText("");
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().MaintimerTimer(); }),
              "'' is not a valid integer value");
    EXPECT_EQ(rig.MemoOf(2), "   2");
    EXPECT_EQ(rig.Text(rig.C().Edit3), "1");
    EXPECT_TRUE(rig.Maintimer.Enabled());
}

TEST_F(PlaybackStep, TheLinkBoxStartsThePicturesAtStart) {
    rig.C().CheckBox1->setChecked(true);
    rig.C().Button10->setEnabled(false);  // used before: the link runs its click all the same
    P().Button2Click();
    EXPECT_EQ(rig.pictureStarts, 1);
}

// 100000 + 20000 + 3456 = 123456 lies above the gauge's end at 99999, so the gauge is held there
// while Edit9 shows the full sum.
TEST_F(PlaybackStep, ASumBeyondTheGaugeHoldsItAtTheEnd) {
    rig.WriteRecord(1, MakeLine(5, 0, 0, 100000, 20000, 3456, 1));
    rig.C().Edit2->setText("1");
    P().Button2Click();
    P().MaintimerTimer();
    EXPECT_EQ(rig.Text(rig.C().Edit9), "123456");
    EXPECT_EQ(rig.C().iAngularGauge1->Position(), 99999);
}

}  // namespace
}  // namespace smartcar

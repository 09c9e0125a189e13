/*
 * Clicks the transport buttons and checks the timer, five button states and the field shown next,
 * then the settings read by the polling timers. One table test forces each state and applies each
 * action without a tick. The TransportRun tests play whole sequences: a click sets flags and may
 * shift the field number, and the next MaintimerTimer call shows the resulting field and halts if
 * a step was pending. Flag strings hold the timer first, then the buttons, with 1 for on.
 */
#include <gtest/gtest.h>

#include "playback_rig.h"
#include "support/record_lines.h"
#include "support/transport_flags.h"

namespace smartcar {
namespace {

using test::MakeLine;
using test::PlaybackRig;

// Maintimer, Button2, Button5, Button4, Button6, Button3.
std::string Flags(PlaybackRig& r) {
    return test::Flags(r.Maintimer,
                       {r.C().Button2, r.C().Button5, r.C().Button4, r.C().Button6, r.C().Button3});
}

void SetFlags(PlaybackRig& r, const std::string& s) {
    test::SetFlags(r.Maintimer,
                   {r.C().Button2, r.C().Button5, r.C().Button4, r.C().Button6, r.C().Button3}, s);
}

using test::Apply;

// In an effect, a dash keeps the state's own character and a digit replaces it: Pause 0-0111 on
// running 101011 gives 000111. No tick runs, so these are the effects of the clicks alone.
TEST(Transport, EveryActionFromEveryStateHasTheTabledEffect) {
    const std::pair<const char*, std::string> states[] = {
        {"idle", "010011"}, {"running", "101011"}, {"paused", "100111"}, {"halted", "001011"}};
    struct Action {
        const char* name;
        std::function<void(DataPlayback&)> run;
        std::string effect;
    };
    const Action actions[] = {
        {"Start", [](DataPlayback& p) { p.Button2Click(); }, "101---"},
        {"Pause", [](DataPlayback& p) { p.Button5Click(); }, "0-0111"},
        {"Continue", [](DataPlayback& p) { p.Button4Click(); }, "1-10--"},
        {"Step earlier", [](DataPlayback& p) { p.Button6Click(); }, "1---0-"},
        {"Step later", [](DataPlayback& p) { p.Button3Click(); }, "1----0"},
        {"Restart", [](DataPlayback& p) { p.Button9Click(); }, "1010--"},
        {"End", [](DataPlayback& p) { p.Button1Click(); }, "0-----"},
    };
    for (const auto& [state, flags] : states) {
        for (const auto& action : actions) {
            PlaybackRig r;
            SetFlags(r, flags);
            action.run(*r.Playback);
            EXPECT_EQ(Flags(r), Apply(flags, action.effect)) << action.name << " from " << state;
        }
    }
}

class TransportRun : public ::testing::Test {
  protected:
    // Sixty records and a count of 100, so neither the count nor a missing file ends a run that
    // stays within fields 1 to 60.
    TransportRun() {
        for (int f = 1; f <= 60; ++f)
            rig.WriteRecord(f, MakeLine(f, 1, f, 1, 1, 1, 1));
        rig.C().Edit2->setText("100");
    }
    DataPlayback& P() { return *rig.Playback; }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            P().MaintimerTimer();
    }
    std::string Shown() { return rig.Text(rig.C().Edit3); }
    void K(const char* k) { rig.C().ComboBox2->setCurrentText(k); }
    PlaybackRig rig;
};

// A tick adds 1 before it reads, so a step back moves by k + 1 and a step on by k - 1. With k at
// 5, 20 - 6 = 14 shows 15, then 15 + 4 = 19 shows 20.
TEST_F(TransportRun, StepsWhilePausedShowTheFieldKAwayAndPauseAgain) {
    P().Button2Click();
    Ticks(20);
    P().Button5Click();
    P().Button6Click();
    EXPECT_EQ(Flags(rig), "100101") << "pending step back, timer on";
    Ticks(1);
    EXPECT_EQ(Shown(), "15");
    EXPECT_EQ(Flags(rig), "000111") << "paused again, continue still offered";
    P().Button3Click();
    Ticks(1);
    EXPECT_EQ(Shown(), "20");
    EXPECT_EQ(Flags(rig), "000111");
}

// With k at 10, 30 + 9 = 39 and the tick shows 40. A step taken while running ends halted with
// Continue off, so Pause has to be clicked first to offer it.
TEST_F(TransportRun, AStepWhileRunningHaltsThenPauseAndContinuePlayOn) {
    P().Button2Click();
    Ticks(30);
    K("10");
    P().Button3Click();
    Ticks(1);
    EXPECT_EQ(Shown(), "40");
    EXPECT_EQ(Flags(rig), "001011") << "halted: pause offered, continue not";
    P().Button5Click();
    P().Button4Click();
    Ticks(1);
    EXPECT_EQ(Shown(), "41");
    EXPECT_TRUE(rig.Maintimer.Enabled());
}

// Pause drops the pending halt but not the shift: 30 + 4 = 34, the tick shows 35 and the run goes
// on to 36.
TEST_F(TransportRun, PauseDuringAPendingStepKeepsTheShiftButNotTheHalt) {
    P().Button2Click();
    Ticks(30);
    P().Button3Click();
    P().Button5Click();
    P().Button4Click();
    Ticks(1);
    EXPECT_EQ(Shown(), "35");
    EXPECT_TRUE(rig.Maintimer.Enabled());
    Ticks(1);
    EXPECT_EQ(Shown(), "36");
}

// 20 - 6 + 4 = 18, so the tick shows 19 and not 20: each click allows for a tick of its own, but
// only one follows.
TEST_F(TransportRun, BothStepButtonsBeforeOneTickAddUp) {
    P().Button2Click();
    Ticks(20);
    P().Button5Click();
    P().Button6Click();
    P().Button3Click();
    Ticks(1);
    EXPECT_EQ(Shown(), "19");
    EXPECT_EQ(Flags(rig), "000111");
}

// Restart's zero replaces the shifted number but leaves the step's halt pending, so the run stops
// after field 1. That same tick enables Button3 again.
TEST_F(TransportRun, RestartWhileAStepIsPendingHaltsAfterTheFirstField) {
    P().Button2Click();
    Ticks(10);
    P().Button3Click();
    P().Button9Click();
    EXPECT_EQ(P().FieldNumber, 0);
    EXPECT_EQ(rig.Charts.calls.back(), "SwitchSpeedAxisToAutomatic");
    Ticks(1);
    EXPECT_EQ(Shown(), "1");
    EXPECT_FALSE(rig.Maintimer.Enabled());
    EXPECT_TRUE(rig.C().Button3->isEnabled());
}

TEST_F(TransportRun, RestartBeforeAnyStartStartsAndLeavesStartAndContinueOff) {
    P().Button9Click();
    EXPECT_EQ(Flags(rig), "101011");
    Ticks(1);
    EXPECT_EQ(Shown(), "1");
}

// Edit5 converts before anything else is touched, so a failure leaves flags, setpoint and charts
// as they were.
TEST_F(TransportRun, RestartWithLettersInTheSetpointChangesNothing) {
    P().SpeedSetpoint = 42;
    rig.C().Edit5->setText("abc");
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().Button9Click(); }),
              "'abc' is not a valid integer value");
    EXPECT_EQ(Flags(rig), "010011");
    EXPECT_EQ(P().SpeedSetpoint, 42);
    EXPECT_TRUE(rig.Charts.calls.empty());
}

// The halt after a step runs even when its record cannot be opened; without it the timer would
// tick on from -7. The number itself is kept, so -7 + 9 = 2 and the next tick shows 3.
TEST_F(TransportRun, AStepOntoAMissingRecordPausesAgainLikeOneThatSucceeds) {
    P().Button2Click();
    Ticks(3);
    P().Button5Click();
    K("10");
    P().Button6Click();  // 3 - 11 = -8: the next tick reads -7
    EXPECT_EQ(PlaybackRig::FailureOf([&] { P().MaintimerTimer(); }), "File not found");
    EXPECT_EQ(Shown(), "-7");
    EXPECT_EQ(Flags(rig), "000111") << "paused again, the step button back";
    P().Button3Click();  // on by 10 from -7: field 3
    Ticks(1);
    EXPECT_EQ(Shown(), "3");
    EXPECT_EQ(Flags(rig), "000111");
}

// Empty text and values below 1 become 1, and the largest 32-bit value stays. Letters are an error
// and remain in the box.
TEST(SettingPolls, TheCountGuardKeepsTheCountAtOneOrMore) {
    const std::pair<const char*, const char*> table[] = {
        {"", "1"}, {"0", "1"}, {"-3", "1"}, {"7", "7"}, {"2147483647", "2147483647"}};
    for (const auto& [typed, kept] : table) {
        PlaybackRig r;
        r.C().Edit2->setText(typed);
        r.Playback->Timer1Timer();
        EXPECT_EQ(r.Text(r.C().Edit2), kept) << "typed '" << typed << "'";
    }
    PlaybackRig r;
    r.C().Edit2->setText("abc");
    EXPECT_EQ(PlaybackRig::FailureOf([&] { r.Playback->Timer1Timer(); }),
              "'abc' is not a valid integer value");
    EXPECT_EQ(r.Text(r.C().Edit2), "abc");
}

// Unlike the count, an empty setpoint box is an error and gets no default; SpeedSetpoint changes
// only once the text has converted.
TEST(SettingPolls, TheSetpointFollowsItsBoxAndKeepsItsValueOnABadText) {
    PlaybackRig r;
    r.C().Edit5->setText("65");
    r.Playback->Timer4Timer();
    EXPECT_EQ(r.Playback->SpeedSetpoint, 65);
    r.C().Edit5->setText("");
    EXPECT_EQ(PlaybackRig::FailureOf([&] { r.Playback->Timer4Timer(); }),
              "'' is not a valid integer value");
    EXPECT_EQ(r.Playback->SpeedSetpoint, 65);
}

TEST(SettingPolls, TheIntervalPollCopiesTheChosenInterval) {
    PlaybackRig r;
    r.Playback->Timer2Timer();
    EXPECT_EQ(r.Maintimer.Interval(), 150);
    r.C().ComboBox1->setCurrentText("25");
    r.Playback->Timer2Timer();
    EXPECT_EQ(r.Maintimer.Interval(), 25);
}

TEST(Transport, EndSwitchesThePlaybackOffAndClosesTheWindow) {
    PlaybackRig r;
    r.Playback->Button2Click();
    r.Playback->Button1Click();
    EXPECT_FALSE(r.Maintimer.Enabled());
    EXPECT_EQ(r.closes, 1);
}

}  // namespace
}  // namespace smartcar

#include "controls/timer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "controls/handler_dispatch.h"
#include "records/error.h"
#include "support/recording_observer.h"

namespace smartcar {
namespace {

// Runs the event loop for a while, calling `during` every `step` milliseconds.
void RunFor(int milliseconds, int step = 0, const std::function<void()>& during = {}) {
    QElapsedTimer clock;
    clock.start();
    qint64 next = step;
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (during && step > 0 && clock.elapsed() >= next) {
            during();
            next += step;
        }
    }
}

// A timer switched off says so to the handler observer, after the report of a failure in
// the tick that switched it off, so that a report of that failure can end with it.
TEST(Timer, SayingItStoppedComesAfterTheFailureOfTheTickThatStoppedIt) {
    test::RecordingObserver recorder;
    Timer timer(QStringLiteral("T"), 10, true);
    timer.SetHandler([&] {
        timer.SetEnabled(false);
        throw Error("File not found");
    });
    RunFor(100);
    Timer other(QStringLiteral("U"), 10, true);
    other.SetEnabled(false);
    other.SetEnabled(false);  // no change, nothing said
    EXPECT_EQ(recorder.said,
              (std::vector<std::string>{"T failed: File not found", "T stopped", "U stopped"}));
}

// A poll rests while nothing it reads changes; poked, it ticks within its interval; while
// its handler fails it ticks on, so the failure is reported at every tick as before.
// The dispatch point reports every error a handler raises in words a user can read: the
// system's own message, and none of the standard library's names.
TEST(HandlerDispatch, ReportsEachErrorInTheUsersWords) {
    test::RecordingObserver recorder;
    RunHandler("Button2", HandlerKind::Click, [] { throw Error("File not found"); });
    RunHandler("ImageTimer", HandlerKind::Timer, [] { throw std::bad_alloc(); });
    RunHandler("Button3", HandlerKind::Click, [] {});
    EXPECT_EQ(recorder.said, (std::vector<std::string>{"Button2 failed: File not found",
                                                       "ImageTimer failed: Out of memory"}));
}

TEST(Timer, APollTicksOnAChangeAndWhileItFailsAndRestsOtherwise) {
    Timer poll(QStringLiteral("P"), 20, true);
    int ticks = 0;
    bool failing = false;
    poll.SetHandler([&] {
        ++ticks;
        if (failing)
            throw Error("'x' is not a valid integer value");
    });
    poll.SetPollMode(true);
    RunFor(100);
    EXPECT_EQ(ticks, 1) << "once at the start, then at rest";
    EXPECT_FALSE(poll.Armed());
    EXPECT_TRUE(poll.Running()) << "a resting poll keeps its settings";
    EXPECT_EQ(poll.Interval(), 20);

    poll.Poke();
    RunFor(150);  // a loaded machine may deliver the tick late; it must come once, not more
    EXPECT_EQ(ticks, 2) << "once after the poke, then at rest";

    failing = true;
    poll.Poke();
    RunFor(200);
    EXPECT_GE(ticks, 2 + 5) << "a failing poll ticks on";
    failing = false;
    RunFor(60);
    const int settled = ticks;
    RunFor(100);
    EXPECT_EQ(ticks, settled) << "at rest again once it succeeds";
}

TEST(Timer, UnchangedWritesDoNotRestartTheRunningPeriod) {
    Timer timer(QStringLiteral("T"), 100, true);
    int ticks = 0;
    timer.SetHandler([&] { ++ticks; });
    // Writing the same values every 10 ms, as the polls do, must let it tick.
    RunFor(450, 10, [&] {
        timer.SetInterval(100);
        timer.SetEnabled(true);
    });
    EXPECT_GE(ticks, 3);
}

TEST(Timer, AChangedIntervalStartsANewFullPeriod) {
    Timer timer(QStringLiteral("T"), 100, true);
    int ticks = 0;
    timer.SetHandler([&] { ++ticks; });
    // Changing the interval every 40 ms restarts a 100/101 ms period each time: no tick.
    int flip = 0;
    RunFor(400, 40, [&] { timer.SetInterval(100 + (++flip % 2)); });
    EXPECT_EQ(ticks, 0);
}

TEST(Timer, TicksOnlyWhenEnabledWithAnIntervalAndAHandler) {
    int ticks = 0;
    Timer noHandler(QStringLiteral("A"), 10, true);
    Timer zeroInterval(QStringLiteral("B"), 0, true);
    zeroInterval.SetHandler([&] { ++ticks; });
    Timer disabled(QStringLiteral("C"), 10, false);
    disabled.SetHandler([&] { ++ticks; });
    RunFor(80);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(noHandler.Running());
    disabled.SetEnabled(true);
    RunFor(80);
    EXPECT_GT(ticks, 0);
}

TEST(Timer, DisablingInsideItsOwnHandlerStopsIt) {
    Timer timer(QStringLiteral("T"), 5, true);
    int ticks = 0;
    timer.SetHandler([&] {
        ++ticks;
        timer.SetEnabled(false);
    });
    RunFor(80);
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, ABusyThreadGetsOneTickNotABurst) {
    Timer timer(QStringLiteral("T"), 10, true);
    int ticks = 0;
    timer.SetHandler([&] { ++ticks; });
    QThread::msleep(120);  // twelve periods missed
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LE(ticks, 2);
}

}  // namespace
}  // namespace smartcar

#include "controls/background_work.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace smartcar {
namespace {

using namespace std::chrono_literals;

// What the work made reaches the window's thread; a result not wanted any more (started
// again, dropped) never does, and only the newest start counts as running.
TEST(BackgroundWork, HandsTheNewestResultToTheWindowsThread) {
    BackgroundWork work(10ms);
    std::vector<int> got;
    std::atomic<bool> release{false};
    const auto job = [&](int n) {
        return [&, n]() -> BackgroundWork::Result {
            while (n == 1 && !release)
                std::this_thread::sleep_for(1ms);
            return [&, n, thread = QThread::currentThread()] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                EXPECT_NE(thread, QThread::currentThread()) << "worked off the window's thread";
                got.push_back(n);
            };
        };
    };
    work.Start(job(1));
    EXPECT_TRUE(work.Running());
    work.Start(job(2));  // the first one's result is no longer wanted
    QTRY_COMPARE_WITH_TIMEOUT(got, std::vector<int>{2}, 5000);
    EXPECT_FALSE(work.Running());
    release = true;
    QTest::qWait(100);
    EXPECT_EQ(got, std::vector<int>{2}) << "the first one, done late, tells no one";

    work.Start(job(3));
    work.Drop();
    EXPECT_FALSE(work.Running());
    QTest::qWait(100);
    EXPECT_EQ(got, std::vector<int>{2});
}

// Whatever a work throws is its failure, said on the window's thread; the program goes on,
// and WaitForAll returns once the workers left alone are done.
TEST(BackgroundWork, AWorkThatThrowsIsAFailureNotTheEnd) {
    struct Case {
        std::function<void()> raise;
        const char* said;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {[] { throw 7; }, "an unknown failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        BackgroundWork work(10ms);
        QSignalSpy failed(&work, &BackgroundWork::Failed);
        work.Start([&c]() -> BackgroundWork::Result {
            c.raise();
            return {};
        });
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(c.said));
        EXPECT_FALSE(work.Running());
    }
    std::atomic<bool> finished{false};
    {
        BackgroundWork alone(10ms);
        alone.Start([&finished]() -> BackgroundWork::Result {
            std::this_thread::sleep_for(50ms);
            finished = true;
            return {};
        });
    }
    BackgroundWork::WaitForAll();
    EXPECT_TRUE(finished) << "a worker whose owner went is still waited for";
}

// Progress is read on a clock while the work runs and stops with it.
TEST(BackgroundWork, ReportsProgressWhileItRuns) {
    BackgroundWork work(5ms);
    QSignalSpy progressed(&work, &BackgroundWork::Progressed);
    std::atomic<quint64> done{0};
    std::atomic<bool> release{false};
    work.Start(
        [&]() -> BackgroundWork::Result {
            for (done = 1; !release; done = done + 1)
                std::this_thread::sleep_for(1ms);
            return [] {};
        },
        [&] { return std::pair<quint64, quint64>(done.load(), 1000); });
    QTRY_VERIFY_WITH_TIMEOUT(progressed.count() >= 2, 5000);
    EXPECT_EQ(progressed.last().at(1).toULongLong(), 1000u);
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!work.Running(), 5000);
    const auto seen = progressed.count();
    QTest::qWait(50);
    EXPECT_EQ(progressed.count(), seen) << "the clock stopped with the work";
}

// An owner that goes while its worker runs is neither waited for nor told.
TEST(BackgroundWork, AnOwnerGoneIsNotWaitedForNorTold) {
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto told = std::make_shared<std::atomic<int>>(0);
    auto work = std::make_unique<BackgroundWork>(10ms);
    work->Start([released, told]() -> BackgroundWork::Result {
        while (!*released)
            std::this_thread::sleep_for(1ms);
        return [told] { ++*told; };
    });
    const auto before = std::chrono::steady_clock::now();
    work.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "not waited for";
    *released = true;
    QTest::qWait(100);
    EXPECT_EQ(told->load(), 0);
}

}  // namespace
}  // namespace smartcar

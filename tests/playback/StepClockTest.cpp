#include "playback/PreciseTimerStepClock.h"
#include "playback/TimerFdStepClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

template <typename Clock>
struct StepClockTest : ::testing::Test {
    StepClockTest() { clock.OnTick([this] { ++ticks; }); }

    // Waits until at least `count` ticks came, or gives up after ten seconds.
    void WaitForTicks(int count)
    {
        QElapsedTimer waited;
        waited.start();
        while (ticks < count && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    Clock clock;
    int ticks = 0;
};

using Clocks = ::testing::Types<TimerFdStepClock, PreciseTimerStepClock>;
TYPED_TEST_SUITE(StepClockTest, Clocks);

} // namespace

TYPED_TEST(StepClockTest, StepsMissedDuringAStallAreNotMadeUp)
{
    this->clock.Start(1);
    this->WaitForTicks(1);
    ASSERT_GE(this->ticks, 1);
    // Thirty steps fall due while the thread is busy; the next pass of the event loop plays one.
    const int before = this->ticks;
    QThread::msleep(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->ticks, before + 1);
    this->WaitForTicks(before + 3);
    EXPECT_GE(this->ticks, before + 3);
}

TYPED_TEST(StepClockTest, StopSilencesTheClockAndStartResumesIt)
{
    this->clock.Start(1);
    this->WaitForTicks(2);
    this->clock.Stop();
    EXPECT_FALSE(this->clock.IsActive());
    const int stopped = this->ticks;
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->ticks, stopped);

    this->clock.Start(2);
    EXPECT_TRUE(this->clock.IsActive());
    this->WaitForTicks(stopped + 2);
    EXPECT_GE(this->ticks, stopped + 2);
}

TEST(PreciseTimerStepClock, PlaysOneStepForEachDueTimeAndDropsLateDuplicates)
{
    PreciseTimerStepClock clock;
    int ticks = 0;
    clock.OnTick([&] { ++ticks; });
    clock.Start(10);
    clock.Stop();  // only the schedule matters here
    constexpr qint64 kMs = 1'000'000;
    struct Case { qint64 at; int ticksAfter; };
    const Case cases[] = {
        {3 * kMs, 0},    // far too early for step 1
        {10 * kMs, 1},   // step 1 on time
        {11 * kMs, 1},   // a second tick for step 1
        {48 * kMs, 2},   // after a stall: step 5 plays once...
        {48 * kMs, 2},   // ...however many ticks were queued
        {51 * kMs, 2},
        {59 * kMs, 3},   // step 6, a little early
        {70 * kMs, 4},
    };
    for (const auto& [at, ticksAfter] : cases) {
        clock.TimeoutAt(at);
        EXPECT_EQ(ticks, ticksAfter) << at / kMs << " ms";
    }
}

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

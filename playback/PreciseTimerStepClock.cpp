#include "playback/PreciseTimerStepClock.h"

PreciseTimerStepClock::PreciseTimerStepClock()
{
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { TimeoutAt(sinceStart_.nsecsElapsed()); });
}

void PreciseTimerStepClock::Start(int intervalMs)
{
    if (intervalMs < 1)
        intervalMs = 1;
    intervalNs_ = static_cast<qint64>(intervalMs) * 1'000'000;
    lastSlot_ = 0;
    sinceStart_.start();
    timer_.start(intervalMs);
}

void PreciseTimerStepClock::Stop()
{
    timer_.stop();
}

void PreciseTimerStepClock::TimeoutAt(qint64 nsSinceStart)
{
    // The step whose due time lies nearest; a tick for a step already played is a late duplicate.
    const qint64 slot = (nsSinceStart + intervalNs_ / 2) / intervalNs_;
    if (slot <= lastSlot_)
        return;
    lastSlot_ = slot;
    Fire();
}

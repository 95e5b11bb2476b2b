#pragma once
// Where there is no timerfd: a periodic precise QTimer (a multimedia timer on
// Windows). After a stall the timer may deliver several ticks at once; only
// one of them plays, the others are dropped against the schedule.

#include "playback/StepClock.h"

#include <QElapsedTimer>
#include <QTimer>

class PreciseTimerStepClock final : public StepClock {
public:
    PreciseTimerStepClock();

    void Start(int intervalMs) override;
    void Stop() override;
    bool IsActive() const override { return timer_.isActive(); }

    // The timer's tick, this long after the start: plays unless the step due then was
    // already played. Callable directly so the rule can be checked without waiting.
    void TimeoutAt(qint64 nsSinceStart);

private:
    QTimer timer_;
    QElapsedTimer sinceStart_;
    qint64 intervalNs_ = 1'000'000;
    qint64 lastSlot_ = 0;
};

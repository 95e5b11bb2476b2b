#pragma once
// A step timer whose steps fall due only when the test (or benchmark) says so,
// so the output thread's step order is checked without waiting on a clock.
//
// The thread owns the timer it is given; the test keeps its own share of the same
// object through Handle(), so it can still fire or look after the thread is gone.

#include "playback/StepTimer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class ManualStepTimer final : public std::enable_shared_from_this<ManualStepTimer> {
public:
    // A step falls due; several fired before the thread looks count as one, as a late wake-up does.
    void Fire()
    {
        {
            const std::lock_guard lock(mutex_);
            due_ = true;
        }
        changed_.notify_all();
    }
    int Starts() const
    {
        const std::lock_guard lock(mutex_);
        return starts_;
    }
    std::chrono::milliseconds Interval() const
    {
        const std::lock_guard lock(mutex_);
        return interval_;
    }

    // What the output thread gets: forwards to this object and shares it.
    std::unique_ptr<StepTimer> Handle() { return std::make_unique<Forward>(shared_from_this()); }

    // A factory for the player that hands out the timer of each new run and keeps it in `latest`.
    static auto Factory(std::shared_ptr<ManualStepTimer>& latest)
    {
        return [&latest] {
            latest = std::make_shared<ManualStepTimer>();
            return latest->Handle();
        };
    }

private:
    class Forward final : public StepTimer {
    public:
        explicit Forward(std::shared_ptr<ManualStepTimer> timer)
            : timer_(std::move(timer))
        {
        }
        void Start(std::chrono::milliseconds interval) override
        {
            const std::lock_guard lock(timer_->mutex_);
            // A step fired meanwhile stays due: the test fired it for the thread to play.
            timer_->interval_ = interval;
            ++timer_->starts_;
        }
        // The test fires the step, whenever it was asked for.
        void StartAt(std::chrono::nanoseconds) override
        {
            const std::lock_guard lock(timer_->mutex_);
            ++timer_->starts_;
        }
        Wake WaitForStep() override
        {
            std::unique_lock lock(timer_->mutex_);
            timer_->changed_.wait(lock, [this] { return timer_->due_ || timer_->interrupted_; });
            if (timer_->interrupted_) {
                timer_->interrupted_ = false;
                return Wake::Interrupted;
            }
            timer_->due_ = false;
            return Wake::StepDue;
        }
        void Interrupt() override
        {
            {
                const std::lock_guard lock(timer_->mutex_);
                timer_->interrupted_ = true;
            }
            timer_->changed_.notify_all();
        }

    private:
        std::shared_ptr<ManualStepTimer> timer_;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    bool due_ = false;
    bool interrupted_ = false;
    int starts_ = 0;
    std::chrono::milliseconds interval_{0};
};

/*
 * Repeats attempts at the song on a detached thread until the link says stop. The object and the
 * thread share a Finish, which outlives whichever of them goes first, so the object can be
 * destroyed while the thread still runs.
 */
#include "playback/SongThread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct Finish {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;  // guarded by mutex
};

class SongThread final : public SongOutput {
public:
    SongThread(SongSetup setup, std::shared_ptr<SongLink> link, SongAttempt play, AroundTheSong around)
        : finish_(std::make_shared<Finish>())
    {
        // The thread owns copies of all it uses but the link and the flag, which it shares.
        std::thread(Run, std::move(setup), std::move(link), std::move(play), std::move(around), finish_).detach();
    }

    bool WaitUntilFinished(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(finish_->mutex);
        // False when the limit passes first. The predicate covers a thread that finished before
        // the call, and spurious wake-ups.
        return finish_->changed.wait_for(lock, limit, [this] { return finish_->finished; });
    }

private:
    static void Run(const SongSetup& setup, const std::shared_ptr<SongLink>& link, const SongAttempt& play, const AroundTheSong& around,
                    const std::shared_ptr<Finish>& finish)
    {
        around([&] {
            std::uint64_t epoch = 0;
            while (!link->Stopping()) {
                // The number goes up before each attempt, immediate repeats included, so the first
                // attempt gets 1.
                if (play(setup, *link, ++epoch) == AfterAttempt::AgainAtOnce)
                    continue;
                if (link->WaitForStop(SongOutput::kRetry))
                    break;
            }
        });
        {
            // Set under the mutex, so a waiter cannot miss the change between testing the flag and
            // going to sleep.
            const std::lock_guard lock(finish->mutex);
            finish->finished = true;
        }
        finish->changed.notify_all();
    }

    std::shared_ptr<Finish> finish_;
};

} // namespace

std::unique_ptr<SongOutput> StartSongThread(SongSetup setup, std::shared_ptr<SongLink> link, SongAttempt play, AroundTheSong around)
{
    return std::make_unique<SongThread>(std::move(setup), std::move(link), std::move(play), std::move(around));
}

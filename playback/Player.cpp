#include "playback/Player.h"

#include <algorithm>
#include <system_error>

int Player::ClampInterval(int milliseconds)
{
    return std::clamp(milliseconds, kMinInterval, kMaxInterval);
}

Player::Player(TimerFactory makeTimer, SongOutputFactory startSong)
    : makeTimer_(std::move(makeTimer))
    , startSong_(std::move(startSong))
{
}

Player::~Player()
{
    Stop();
}

void Player::SetInterval(int milliseconds)
{
    interval_ = ClampInterval(milliseconds);
    if (running_)
        running_->SetInterval(std::chrono::milliseconds(interval_));
}

bool Player::Start(StepTable& steps, std::shared_ptr<PortWriter> port, std::function<void()> wakeWindow)
{
    if (running_)
        return true;
    if (!LastRunFinished())
        return false;
    stopped_.reset();
    shown_ = {};
    auto pinned = std::make_unique<PinnedSteps>(steps);
    stepCount_ = pinned->Bytes().StepCount();
    std::shared_ptr<SongLink> link;
    if (song_)
        link = std::make_shared<SongLink>(static_cast<double>(song_->offset.count()));
    try {
        running_ = std::make_unique<OutputThread>(OutputThread::Setup{pinned->Bytes(), std::move(port), makeTimer_(),
                                                                      std::chrono::milliseconds(interval_), std::move(wakeWindow),
                                                                      link, song_ ? song_->offset : std::chrono::milliseconds(0)});
        // The song starts once the steps wait for it; they go by the system clock should it fail.
        songOutput_ = link ? startSong_(SongSetup{song_->fileName, static_cast<double>(song_->offset.count()), song_->device}, link) : nullptr;
    } catch (const std::system_error&) {
        if (running_) {
            running_->Stop();
            stopped_ = std::move(running_);
        }
        return false;
    }
    songLink_ = std::move(link);
    pinned_ = std::move(pinned);
    return true;
}

void Player::StopSong()
{
    if (!songLink_)
        return;
    // As for the output thread: a device that hangs is left to the audio thread alone.
    if (songOutput_)
        songOutput_->WaitUntilFinished(OutputThread::kStopGrace);
    songOutput_.reset();
}

void Player::Stop()
{
    if (!running_)
        return;
    // Both threads are told at once, so their waits overlap.
    if (songLink_)
        songLink_->Stop();
    running_->Stop();
    stopped_ = std::move(running_);
    StopSong();
    // The thread reads no step from here on.
    pinned_.reset();
}

Player::CatchUp Player::CatchUpWithPlayed()
{
    OutputThread* const thread = Latest();
    if (thread == nullptr)
        return {shown_, 0, shown_.step};
    // Marked shown before reading, so a step played right after the read wakes the window again.
    thread->Shown();
    const PlayedStep latest = thread->LastPlayed();
    const CatchUp caughtUp{latest, latest.StepsSince(shown_), shown_.step};
    shown_ = latest;
    return caughtUp;
}

void Player::ForgetFinishedRun()
{
    if (!running_ && stopped_ && stopped_->HasFinished())
        stopped_.reset();
}

int Player::CurrentStep() const
{
    if (!running_ || stepCount_ == 0)
        return 1;
    return shown_.step % stepCount_ + 1;
}

std::uint64_t Player::StepsPlayed() const
{
    const OutputThread* const thread = Latest();
    return thread ? thread->StepsPlayed() : 0;
}

PortFailures Player::Failures() const
{
    const OutputThread* const thread = Latest();
    return thread ? thread->Failures() : PortFailures{};
}

#include "playback/Player.h"

#include <algorithm>

Player::Player(const StepTable& table, PlayerHost& host, std::unique_ptr<StepClock> clock)
    : table_(table)
    , host_(host)
    , clock_(std::move(clock))
{
    clock_->OnTick([this] { Tick(); });
}

void Player::OnTick(std::function<void()> tick)
{
    clock_->OnTick(std::move(tick));
}

void Player::Start()
{
    currentStep_ = 1;
    clock_->Start(interval_);
}

void Player::Stop()
{
    currentStep_ = 1;
    clock_->Stop();
}

void Player::SetInterval(int milliseconds)
{
    interval_ = std::clamp(milliseconds, kMinInterval, kMaxInterval);
    if (clock_->IsActive())
        clock_->Start(interval_);
}

void Player::Tick()
{
    host_.PortWrite(table_.StepToByte(currentStep_));
    host_.RefreshStatus();
    host_.RepaintGrid();
    ++currentStep_;
    // ">=" rather than "==": should the steps ever shrink under the player, it still wraps.
    if (currentStep_ >= table_.RowCount()) {
        currentStep_ = 1;
        host_.ScrollGridToTop();
    }
    if (currentStep_ > 2)
        host_.ScrollGridLineDown();
}

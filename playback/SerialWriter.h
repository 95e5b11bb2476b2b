#pragma once
// Steps to a board on a serial line (an Uno, a Nano, a Pro Micro, a Pico running
// the lights firmware): one raw byte per step, the line held open from ON to OFF,
// because opening it resets many boards.
//
// - At ON the board may be starting up; its firmware says it is ready with one byte.
//   Open waits for that byte, at most readyWait; a board that says nothing is played
//   to after the wait.
// - A write never blocks. A line whose driver has held at least as much as right after
//   the last step went, at every step for longer than the backlog bound, has stopped
//   taking bytes, and steps are skipped until some go out (see LineBacklog), so a board
//   that stops reading cannot make the lights lag by more than a few steps. A
//   pseudo-terminal does not tell what its far end holds (see SerialLine::Queued): a
//   stand-in that stops reading gets the steps of its pause when it reads again, and
//   only it can drop them.
// - A line that fails (the board unplugged) is closed and opened again at most once a
//   retry period; the steps meanwhile are reported Unavailable.

#include "playback/LineBacklog.h"
#include "playback/PortWriter.h"
#include "playback/RetryPacer.h"
#include "playback/SerialLine.h"

#include <chrono>
#include <functional>

class SerialWriter final : public PortWriter {
public:
    struct Timing {
        std::chrono::milliseconds readyWait{3000};
        std::chrono::milliseconds retry{1000};
        // How long the line may stay stalled before steps are skipped.
        std::chrono::microseconds backlog{LineBacklog::kDefaultBound};
        // What the waits and the retry period are measured on.
        std::function<RetryPacer::Clock::time_point()> clock = RetryPacer::Clock::now;
    };

    explicit SerialWriter(std::string device, Timing timing);
    explicit SerialWriter(std::string device)
        : SerialWriter(std::move(device), Timing{})
    {
    }

    PortReady Open(const std::function<bool()>& stopping) override;
    void Close() override { line_.Close(); }
    PortState Write(std::uint8_t value) override;
    int LastError() const override { return lastError_; }
    std::string Device() const override { return line_.Device(); }

private:
    PortState Failed(int error, RetryPacer::Clock::time_point now);
    void WaitUntilReady(const std::function<bool()>& stopping);

    SerialLine line_;
    Timing timing_;
    RetryPacer retry_;
    LineBacklog backlog_;
    int lastError_ = 0;
};

#include "playback/SerialWriter.h"

#include <algorithm>

SerialWriter::SerialWriter(std::string device, Timing timing)
    : line_(std::move(device))
    , timing_(std::move(timing))
    , retry_(timing_.retry)
    , backlog_(timing_.backlog)
{
}

PortReady SerialWriter::Open(const std::function<bool()>& stopping)
{
    if (!line_.Open()) {
        // Kept for the first step, which reports it; the retry period starts now.
        Failed(line_.Error(), timing_.clock());
        return PortReady::Now;
    }
    backlog_.Opened();
    WaitUntilReady(stopping);
    return PortReady::AfterWait;
}

void SerialWriter::WaitUntilReady(const std::function<bool()>& stopping)
{
    // Short slices, so that Stop is heard within one.
    constexpr std::chrono::milliseconds kSlice{20};
    const auto deadline = timing_.clock() + timing_.readyWait;
    while (!stopping()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - timing_.clock());
        if (left <= std::chrono::milliseconds::zero())
            return;
        const SerialLine::Heard heard = line_.Listen(std::min(left, kSlice));
        // A line that fails here fails again at the first step, which reports it.
        if (heard != SerialLine::Heard::Nothing)
            return;
    }
}

PortState SerialWriter::Write(std::uint8_t value)
{
    const auto now = timing_.clock();
    // A board that comes back is not waited for: the steps go on, and it takes them once it runs.
    if (!line_.IsOpen()) {
        if (!retry_.MayTry(now))
            return PortState::Unavailable;
        if (!line_.Open())
            return Failed(line_.Error(), now);
        backlog_.Opened();
    }
    if (!backlog_.MaySend(line_.Queued(), now))
        return PortState::Skipped;
    switch (line_.Send(value)) {
    case SerialLine::Sent::Sent:
        backlog_.Sent(line_.Queued());
        return PortState::Written;
    case SerialLine::Sent::Full:
        return PortState::Skipped;
    case SerialLine::Sent::Failed:
        break;
    }
    const int error = line_.Error();
    line_.Close();
    return Failed(error, now);
}

PortState SerialWriter::Failed(int error, RetryPacer::Clock::time_point now)
{
    lastError_ = error;
    retry_.Failed(now);
    return PortState::Unavailable;
}

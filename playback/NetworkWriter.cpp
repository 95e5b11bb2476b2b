#include "playback/NetworkWriter.h"

#include "playback/HostNames.h"

NetworkWriter::NetworkWriter(NetworkAddress address, E131Source source, HostLookup::Resolve resolve, Now now)
    : sender_(std::move(address), std::move(source), std::move(resolve))
    , now_(std::move(now))
{
}

NetworkWriter::NetworkWriter(NetworkAddress address, E131Source source)
    : NetworkWriter(std::move(address), std::move(source), LookUpHost, [] { return Clock::now(); })
{
}

NetworkWriter::~NetworkWriter()
{
    StopKeepingAlive();
    sender_.Terminate();
}

PortReady NetworkWriter::Open(const std::function<bool()>&)
{
    StopKeepingAlive();
    // The steps take over from a flash still showing.
    flashEnds_.reset();
    return PortReady::Now;
}

void NetworkWriter::Close()
{
    StartKeepingAlive();
}

PortState NetworkWriter::Flash(std::uint8_t value, std::chrono::milliseconds hold)
{
    // The keep-alive thread is joined: the sender is this thread's until it starts again.
    StopKeepingAlive();
    // A flash pressed again while one shows ends as the first would have.
    if (!flashEnds_)
        shownAfterFlash_ = sender_.Shown();
    const Clock::time_point now = now_();
    // Held back by the rate cap, the flash goes out with the keep-alive thread's next look.
    const PortState state = sender_.Send(value, now);
    flashEnds_ = now + hold;
    StartKeepingAlive();
    return state;
}

void NetworkWriter::StartKeepingAlive()
{
    StopKeepingAlive();
    stopKeepingAlive_ = false;  // no other thread runs: the keep-alive thread is joined
    keepAlive_ = std::thread([this] { KeepAlive(); });
}

PortState NetworkWriter::Write(std::uint8_t value)
{
    return sender_.Send(value, now_());
}

void NetworkWriter::StopKeepingAlive()
{
    if (!keepAlive_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopKeepingAlive_ = true;
    }
    wake_.notify_all();
    keepAlive_.join();
}

void NetworkWriter::KeepAlive()
{
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kKeepAliveTick, [this] { return stopKeepingAlive_; })) {
        // The sender is this thread's until it is joined (see the header).
        const Clock::time_point now = now_();
        if (flashEnds_ && now >= *flashEnds_) {
            flashEnds_.reset();
            if (shownAfterFlash_)
                static_cast<void>(sender_.Send(*shownAfterFlash_, now));
            else
                sender_.Terminate();
        }
        sender_.KeepAlive(now);
    }
}

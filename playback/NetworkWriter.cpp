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
    return PortReady::Now;
}

void NetworkWriter::Close()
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
        sender_.KeepAlive(now_());
    }
}

#include "playback/NetworkSender.h"

#include "playback/ArtDmxPacket.h"
#include "playback/ChannelSlots.h"
#include "playback/HostNames.h"

namespace {

std::uint16_t PortOf(const NetworkAddress& address)
{
    if (address.port != 0)
        return address.port;
    return address.protocol == NetworkProtocol::E131 ? kE131Port : kArtNetPort;
}

} // namespace

NetworkSender::NetworkSender(NetworkAddress address, E131Source source, HostLookup::Resolve resolve)
    : address_(std::move(address))
    , source_(std::move(source))
    , framePeriod_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / address_.rate)
    , host_(address_.host, std::move(resolve))
{
}

PortState NetworkSender::Send(std::uint8_t step, Clock::time_point now)
{
    latest_ = step;
    latestSent_ = false;
    // Frames are due a period apart on their own schedule (see SendFrame). A step a little
    // before that (the timer's jitter, or steps that do not divide the period) still takes
    // the frame: waiting for the next step would lose one frame in two at a cap of one a step.
    if (lastFrame_ && now - *lastFrame_ < framePeriod_ - framePeriod_ / 4)
        return PortState::Skipped;
    return SendFrame(now, E131Stream::Live);
}

void NetworkSender::KeepAlive(Clock::time_point now)
{
    if (!latest_)
        return;
    const bool due = !lastFrame_ || (latestSent_ ? now - *lastFrame_ >= kKeepAlive : now - *lastFrame_ >= framePeriod_);
    if (due)
        static_cast<void>(SendFrame(now, E131Stream::Live));
}

void NetworkSender::Terminate()
{
    if (latest_ && socket_.IsOpen() && address_.protocol == NetworkProtocol::E131) {
        // The last step goes with them: a controller that shows a terminated frame's slots
        // for a moment shows what it showed.
        for (int i = 0; i < kTerminatePackets; ++i) {
            if (socket_.Send(Packet(E131Stream::Terminated)) != UdpSocket::Sent::Sent)
                break;
            ++e131Sequence_;
        }
    }
    latest_.reset();
    shown_.reset();
}

PortState NetworkSender::SendFrame(Clock::time_point now, E131Stream stream)
{
    if (!Connected(now))
        return PortState::Unavailable;
    switch (socket_.Send(Packet(stream))) {
    case UdpSocket::Sent::Sent:
        break;
    case UdpSocket::Sent::Busy:
        return PortState::Skipped;
    case UdpSocket::Sent::Failed: {
        const int error = socket_.Error();
        socket_.Close();
        return Failed(error, now);
    }
    }
    // Frames keep to the cap on average: the schedule moves on by whole periods, so a frame
    // a little early or late does not shift every later one, which left the rate under the
    // cap. Much later than its time (a keep-alive, the first frame after a pause), the
    // schedule starts again from now.
    lastFrame_ = lastFrame_ && now - *lastFrame_ < framePeriod_ + framePeriod_ / 4 ? *lastFrame_ + framePeriod_ : now;
    latestSent_ = true;
    shown_ = latest_;
    ++e131Sequence_;
    artNetSequence_ = artNetSequence_ == 255 ? 1 : static_cast<std::uint8_t>(artNetSequence_ + 1);
    return PortState::Written;
}

bool NetworkSender::Connected(Clock::time_point now)
{
    if (socket_.IsOpen())
        return true;
    if (!retry_.MayTry(now))
        return false;
    const HostLookup::Result host = host_.Current();
    switch (host.state) {
    case HostLookup::State::Pending:
        // Asked again at the next step: looking costs only a lock.
        lastError_ = HostLookupPendingError();
        return false;
    case HostLookup::State::NotFound:
        host_.Retry();
        Failed(HostNotFoundError(), now);
        return false;
    case HostLookup::State::Found:
        break;
    }
    if (socket_.Connect(host.address, PortOf(address_)))
        return true;
    Failed(socket_.Error(), now);
    return false;
}

PortState NetworkSender::Failed(int error, Clock::time_point now)
{
    lastError_ = error;
    retry_.Failed(now);
    return PortState::Unavailable;
}

std::vector<std::uint8_t> NetworkSender::Packet(E131Stream stream) const
{
    const std::vector<std::uint8_t> slots =
        ChannelSlots(address_.start, static_cast<std::uint8_t>(address_.level), latest_.value_or(0));
    if (address_.protocol == NetworkProtocol::E131)
        return EncodeE131Packet(source_, static_cast<std::uint16_t>(address_.universe), e131Sequence_, stream, slots);
    return EncodeArtDmxPacket(static_cast<std::uint16_t>(address_.universe), artNetSequence_, slots);
}

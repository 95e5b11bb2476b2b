#pragma once
// Frames of the eight channels to one light controller over unicast UDP, as E1.31 or
// Art-Net packets: at most at the address's rate cap, each frame with the latest step,
// the last frame again about once a second when nothing new comes (a receiver lets go
// of a source silent for about 2.5 s), and, for E1.31, stream-terminated packets at
// the end so the controller lets go at once.
//
// Used by one thread at a time (see NetworkWriter), and never waits: the socket does
// not block, the host's name is looked up on a worker (HostLookup), and a controller
// that fails is tried again at most once a retry period. The time is the caller's, so
// tests drive it by hand.

#include "playback/E131Packet.h"
#include "playback/HostLookup.h"
#include "playback/PortAddress.h"
#include "playback/PortWriter.h"
#include "playback/RetryPacer.h"
#include "playback/UdpSocket.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class NetworkSender {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kKeepAlive{1};
    static constexpr std::chrono::seconds kRetry{1};
    // Three, so one lost on the way does not leave the controller holding the last frame.
    static constexpr int kTerminatePackets = 3;

    NetworkSender(NetworkAddress address, E131Source source, HostLookup::Resolve resolve);

    // A step while playing: sent now, or Skipped when the last frame went out less than
    // a frame period ago (the next frame carries whichever step is latest then).
    PortState Send(std::uint8_t step, Clock::time_point now);
    // While stopped: sends the latest step if it has not gone out yet (once the cap
    // allows), or again when the last frame is a keep-alive period old.
    void KeepAlive(Clock::time_point now);
    // Ends the stream: nothing more goes out until the next step. For E1.31 the controller
    // is told so; Art-Net has no such packet, and the controller lets go once it times out.
    void Terminate();
    // The step of the last frame that went out: none before the first, or after the end.
    std::optional<std::uint8_t> Shown() const { return shown_; }
    int LastError() const { return lastError_; }

private:
    PortState SendFrame(Clock::time_point now, E131Stream stream);
    bool Connected(Clock::time_point now);
    PortState Failed(int error, Clock::time_point now);
    std::vector<std::uint8_t> Packet(E131Stream stream) const;

    const NetworkAddress address_;
    const E131Source source_;
    const Clock::duration framePeriod_;
    HostLookup host_;
    UdpSocket socket_;
    RetryPacer retry_{kRetry};
    int lastError_ = 0;

    std::optional<std::uint8_t> latest_;  // none before the first step
    bool latestSent_ = false;
    std::optional<std::uint8_t> shown_;
    std::optional<Clock::time_point> lastFrame_;
    std::uint8_t e131Sequence_ = 0;   // 0-255, wrapping
    std::uint8_t artNetSequence_ = 1;  // 1-255, wrapping to 1: 0 would turn the receiver's check off
};

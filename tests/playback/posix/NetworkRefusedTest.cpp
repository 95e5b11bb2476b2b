// A controller whose port refuses (nothing listens there): the system says so at the
// next send on the connected socket, and the output reports it as a failing port,
// trying again about once a second.

#include "playback/NetworkSender.h"
#include "support/LoopbackReceiver.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace std::chrono_literals;
using Clock = NetworkSender::Clock;

TEST(NetworkRefused, ARefusingPortFailsAndIsRetriedOnceAPeriod)
{
    NetworkAddress address;
    {
        // A port that was just free, and is closed again.
        LoopbackReceiver gone(NetworkProtocol::ArtNet);
        address = gone.Address(NetworkAddress::kMaxRate);
    }
    NetworkSender sender(address, E131Source{}, [](const std::string&) { return std::nullopt; });
    const Clock::time_point t0 = Clock::time_point{} + 1000h;
    // The first send goes; the refusal it brings back fails the next.
    EXPECT_EQ(sender.Send(1, t0), PortState::Written);
    EXPECT_EQ(sender.Send(2, t0 + 10ms), PortState::Unavailable);
    EXPECT_EQ(sender.LastError(), ECONNREFUSED);
    EXPECT_EQ(sender.Send(3, t0 + 500ms), PortState::Unavailable);
    // After the retry period, a fresh socket: its first send goes out again.
    EXPECT_EQ(sender.Send(4, t0 + 10ms + NetworkSender::kRetry), PortState::Written);
}

} // namespace

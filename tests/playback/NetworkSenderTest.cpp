// The network output against a strict receiver on 127.0.0.1, with the time given by
// hand: which steps go out under the rate cap, the repeats while stopped, the
// termination, and a host whose name is not known yet.

#include "playback/ChannelSlots.h"
#include "playback/HostNames.h"
#include "playback/NetworkSender.h"
#include "playback/NetworkWriter.h"
#include "support/Eventually.h"
#include "support/HeldResolver.h"
#include "support/LoopbackReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using Clock = NetworkSender::Clock;

const Clock::time_point kT0 = Clock::time_point{} + 1000h;

E131Source Source()
{
    return E131Source{Cid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "test", 100};
}

HostLookup::Resolve NoLookup()
{
    return [](const std::string&) -> std::optional<std::string> {
        ADD_FAILURE() << "a numeric address was looked up";
        return std::nullopt;
    };
}

std::vector<std::uint8_t> Slots(std::uint8_t step)
{
    return ChannelSlots(1, 255, step);
}

class NetworkSenderTest : public ::testing::TestWithParam<NetworkProtocol> {};

TEST_P(NetworkSenderTest, UnderTheCapEachFrameCarriesTheLatestStep)
{
    LoopbackReceiver receiver(GetParam());
    NetworkSender sender(receiver.Address(40), Source(), NoLookup());
    // Steps every 10 ms against a 25 ms frame period: frames are due at 0, 25, 50 and 75 ms,
    // and each goes with the step nearest its time (from a quarter period early), so four
    // frames in 100 ms keep to the cap.
    struct Case {
        Clock::duration at;
        std::uint8_t step;
        PortState state;
    };
    const Case cases[] = {
        {0ms, 1, PortState::Written},  {10ms, 2, PortState::Skipped}, {20ms, 3, PortState::Written},
        {30ms, 4, PortState::Skipped}, {40ms, 5, PortState::Skipped}, {50ms, 6, PortState::Written},
        {60ms, 7, PortState::Skipped}, {70ms, 8, PortState::Written}, {1070ms, 9, PortState::Written},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sender.Send(c.step, kT0 + c.at), c.state) << "step " << int(c.step);
        if (c.state == PortState::Written) {
            const auto frame = receiver.Next();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->slots, Slots(c.step));
            EXPECT_FALSE(frame->terminated);
        }
    }
    EXPECT_TRUE(receiver.Quiet());
}

TEST_P(NetworkSenderTest, AFrameALittleLateDoesNotHoldBackTheNext)
{
    LoopbackReceiver receiver(GetParam());
    NetworkSender sender(receiver.Address(40), Source(), NoLookup());
    // A 25 ms frame period; the frame due at 25 ms goes 2 ms late. The next is still due
    // at 50 ms, not 52 ms: otherwise every such slip is lost, and the rate stays under the cap.
    EXPECT_EQ(sender.Send(1, kT0), PortState::Written);
    EXPECT_EQ(sender.Send(2, kT0 + 27ms), PortState::Written);
    EXPECT_EQ(sender.Send(3, kT0 + 43ms), PortState::Skipped) << "too early for the frame due at 50 ms";
    EXPECT_EQ(sender.Send(4, kT0 + 49ms), PortState::Written) << "a step early takes it";
    // Far later than its time, the schedule starts again from the late frame.
    EXPECT_EQ(sender.Send(5, kT0 + 100ms), PortState::Written);
    EXPECT_EQ(sender.Send(6, kT0 + 115ms), PortState::Skipped);
    EXPECT_EQ(sender.Send(7, kT0 + 120ms), PortState::Written);
    for (const int step : {1, 2, 4, 5, 7}) {
        const auto frame = receiver.Next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->slots, Slots(static_cast<std::uint8_t>(step)));
    }
    EXPECT_TRUE(receiver.Quiet());
}

TEST_P(NetworkSenderTest, WhileStoppedTheLatestStepGoesOutAndIsRepeatedEverySecond)
{
    LoopbackReceiver receiver(GetParam());
    NetworkSender sender(receiver.Address(40), Source(), NoLookup());
    sender.KeepAlive(kT0);  // nothing played yet: nothing to keep
    EXPECT_EQ(sender.Send(1, kT0), PortState::Written);
    ASSERT_TRUE(receiver.Next());
    EXPECT_EQ(sender.Send(2, kT0 + 10ms), PortState::Skipped);

    sender.KeepAlive(kT0 + 20ms);  // the cap still holds the skipped step back
    EXPECT_TRUE(receiver.Quiet());
    sender.KeepAlive(kT0 + 25ms);
    auto frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->slots, Slots(2));

    sender.KeepAlive(kT0 + 1020ms);
    EXPECT_TRUE(receiver.Quiet());
    for (const auto at : {1025ms, 2025ms, 3025ms}) {
        sender.KeepAlive(kT0 + at);
        frame = receiver.Next();
        ASSERT_TRUE(frame) << at.count();
        EXPECT_EQ(frame->slots, Slots(2));
    }
    EXPECT_TRUE(receiver.Quiet());
}

TEST_P(NetworkSenderTest, SequenceNumbersWrapAsEachProtocolCounts)
{
    LoopbackReceiver receiver(GetParam());
    NetworkSender sender(receiver.Address(NetworkAddress::kMaxRate), Source(), NoLookup());
    // The receiver fails any number that does not follow the last: 0-255 for E1.31, 1-255 for Art-Net.
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(sender.Send(static_cast<std::uint8_t>(i), kT0 + i * 1ms), PortState::Written);
        const auto frame = receiver.Next();
        ASSERT_TRUE(frame);
        if (i == 0) {
            EXPECT_EQ(frame->sequence, GetParam() == NetworkProtocol::E131 ? 0 : 1);
        }
    }
}

TEST_P(NetworkSenderTest, TerminationIsThreeStreamTerminatedE131Packets)
{
    LoopbackReceiver receiver(GetParam());
    NetworkSender sender(receiver.Address(), Source(), NoLookup());
    EXPECT_EQ(sender.Send(0x81, kT0), PortState::Written);
    ASSERT_TRUE(receiver.Next());
    sender.Terminate();
    if (GetParam() == NetworkProtocol::E131) {
        for (int i = 0; i < NetworkSender::kTerminatePackets; ++i) {
            const auto frame = receiver.Next();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(frame->terminated);
            EXPECT_EQ(frame->slots, Slots(0x81));
        }
    }
    EXPECT_TRUE(receiver.Quiet());
}

INSTANTIATE_TEST_SUITE_P(Protocols, NetworkSenderTest, ::testing::Values(NetworkProtocol::E131, NetworkProtocol::ArtNet),
                         [](const ::testing::TestParamInfo<NetworkProtocol>& protocol) {
                             return protocol.param == NetworkProtocol::E131 ? "E131" : "ArtNet";
                         });

TEST(NetworkSenderNames, ANameNotYetResolvedIsAPortFailureUntilItResolves)
{
    LoopbackReceiver receiver(NetworkProtocol::E131);
    NetworkAddress address = receiver.Address();
    address.host = "lights.invalid";
    // Shared with the detached lookup, which may still hold it as the test ends.
    const auto resolver = std::make_shared<HeldResolver>();
    NetworkSender sender(address, Source(), [resolver](const std::string& host) { return resolver->Resolve()(host); });

    EXPECT_EQ(sender.Send(1, kT0), PortState::Unavailable);
    EXPECT_EQ(sender.LastError(), HostLookupPendingError());
    resolver->Answer("");
    ASSERT_TRUE(Eventually([&] { return sender.Send(1, kT0 + 1ms) == PortState::Unavailable && sender.LastError() == HostNotFoundError(); }));
    // Not asked again within the retry period; after it, asked until the name resolves.
    EXPECT_EQ(sender.Send(2, kT0 + 500ms), PortState::Unavailable);
    EXPECT_EQ(sender.LastError(), HostNotFoundError());
    resolver->Answer("127.0.0.1");
    Clock::time_point now = kT0 + 1s;
    ASSERT_TRUE(Eventually([&] {
        now += NetworkSender::kRetry;
        return sender.Send(3, now) == PortState::Written;
    }));
    EXPECT_GE(resolver->Asked(), 2);
    const auto frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->slots, Slots(3));
}

TEST(NetworkWriter, AfterOffTheLastStepIsKeptAliveAndTheEndTerminatesTheStream)
{
    LoopbackReceiver receiver(NetworkProtocol::E131);
    std::atomic<Clock::rep> ticks{kT0.time_since_epoch().count()};
    auto writer = std::make_unique<NetworkWriter>(receiver.Address(), Source(), NoLookup(),
                                                  [&ticks] { return Clock::time_point(Clock::duration(ticks.load())); });
    const auto advance = [&ticks](Clock::duration by) { ticks.fetch_add(by.count()); };

    EXPECT_EQ(writer->Open([] { return false; }), PortReady::Now);
    EXPECT_EQ(writer->Write(5), PortState::Written);
    advance(5ms);
    EXPECT_EQ(writer->Write(6), PortState::Skipped);
    writer->Close();
    ASSERT_TRUE(receiver.Next());

    // The step the cap held back goes out once the cap allows, then again a second later.
    advance(30ms);
    auto frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->slots, Slots(6));
    advance(1s);
    frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->slots, Slots(6));

    // ON again with the same output: the keep-alive stops, the steps go on.
    EXPECT_EQ(writer->Open([] { return false; }), PortReady::Now);
    advance(1s);
    EXPECT_EQ(writer->Write(7), PortState::Written);
    frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->slots, Slots(7));
    writer->Close();

    writer.reset();
    for (int i = 0; i < NetworkSender::kTerminatePackets; ++i) {
        frame = receiver.Next();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->terminated);
        EXPECT_EQ(frame->slots, Slots(7));
    }
    EXPECT_TRUE(receiver.Quiet());
}

} // namespace

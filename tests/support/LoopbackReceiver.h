#pragma once
// The controller's end of a network output, on 127.0.0.1 at a port the system picks:
// takes E1.31 and ArtDmx packets, and fails the test on one that comes out of order
// (each sequence number must follow the last, as a receiver checks it).

#include "playback/PortAddress.h"
#include "playback/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class LoopbackReceiver {
public:
    struct Frame {
        std::uint8_t sequence = 0;
        bool terminated = false;
        std::vector<std::uint8_t> slots;
    };

    explicit LoopbackReceiver(NetworkProtocol protocol)
        : protocol_(protocol)
    {
        EXPECT_TRUE(socket_.BindLoopback()) << socket_.Error();
    }

    // Where a network output must send to reach this receiver.
    NetworkAddress Address(int rate = NetworkAddress::kDefaultRate) const
    {
        NetworkAddress address;
        address.protocol = protocol_;
        address.host = "127.0.0.1";
        address.port = socket_.LocalPort();
        address.rate = rate;
        return address;
    }

    // The next frame; none when nothing comes within a generous limit, which only keeps
    // a failing test from hanging.
    std::optional<Frame> Next(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto packet = socket_.Receive(limit);
        if (!packet)
            return std::nullopt;
        Frame frame = Parse(*packet);
        if (last_) {
            const int expected = protocol_ == NetworkProtocol::E131 ? (*last_ + 1) % 256 : (*last_ == 255 ? 1 : *last_ + 1);
            EXPECT_EQ(frame.sequence, expected) << "a frame out of order";
        }
        last_ = frame.sequence;
        return frame;
    }

    // True when no packet is waiting: what was not sent is not there once those sent
    // after it have arrived (loopback keeps the order).
    bool Quiet() { return !socket_.Receive(std::chrono::milliseconds(0)).has_value(); }

private:
    Frame Parse(const std::vector<std::uint8_t>& packet) const
    {
        Frame frame;
        if (protocol_ == NetworkProtocol::E131) {
            EXPECT_GE(packet.size(), 126u);
            if (packet.size() < 126)
                return frame;
            frame.sequence = packet[111];
            frame.terminated = (packet[112] & 0x40) != 0;
            frame.slots.assign(packet.begin() + 126, packet.end());
        } else {
            EXPECT_GE(packet.size(), 18u);
            if (packet.size() < 18)
                return frame;
            frame.sequence = packet[12];
            frame.slots.assign(packet.begin() + 18, packet.end());
        }
        return frame;
    }

    NetworkProtocol protocol_;
    UdpSocket socket_;
    std::optional<std::uint8_t> last_;
};

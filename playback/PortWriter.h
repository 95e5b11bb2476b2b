#pragma once
// Puts one step byte on the eight data lines of the port the user chose. Bit 0
// drives data line D0 (channel 1), bit 7 drives D7 (channel 8).
//
// A writer is made for one port when playback starts and is used by the output
// thread only. A parallel port is opened, written and closed at each write, so no
// handle outlives a step; a port that cannot be opened is skipped and the next
// step tries again. A device that resets or costs much to open (a serial board,
// an FTDI chip) is held open from ON to OFF instead, through Open and Close.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// What became of a step's byte, as far as the writer can tell.
enum class PortState : std::uint8_t {
    Unknown = 0,   // nothing written yet
    Written = 1,   // the device took the byte
    Unavailable = 2,  // the device could not be opened or claimed; the byte went nowhere
    Skipped = 3,   // the device is still busy with earlier bytes; this one was left out so the lights do not lag
};

// When a device opened at ON may take the first step.
enum class PortReady {
    Now,        // the schedule goes on from ON
    AfterWait,  // Open waited for the device, so the schedule starts afresh from the end of the wait
};

class PortWriter {
public:
    virtual ~PortWriter() = default;
    // Called on the output thread before the first step. May wait for the device to be
    // ready, as long as `stopping` stays false. A device that cannot be opened is not
    // waited for: its first step comes back Unavailable, and LastError says why.
    virtual PortReady Open(const std::function<bool()>& stopping)
    {
        static_cast<void>(stopping);
        return PortReady::Now;
    }
    // Called on the output thread when it ends: after it the device is free for others.
    virtual void Close() {}
    virtual PortState Write(std::uint8_t value) = 0;
    // A test of the port from the window's thread, while no run plays to this writer:
    // shows `value` for about `hold`, then lets go, and the writer stays usable. A device
    // that keeps what it was given just takes the byte; a network output shows the step it
    // showed before again, or ends its stream where it showed none.
    virtual PortState Flash(std::uint8_t value, std::chrono::milliseconds hold)
    {
        static_cast<void>(hold);
        static_cast<void>(Open([] { return true; }));
        const PortState state = Write(value);
        Close();
        return state;
    }
    // Why the last write that came back Unavailable failed: the system's error code
    // (errno, or GetLastError() on Windows). Asked right after that write, by the
    // thread that made it.
    virtual int LastError() const { return 0; }
    // The device the port goes to, for messages ("/dev/parport0"); empty where the
    // system takes the port's own name.
    virtual std::string Device() const { return {}; }
};

#pragma once
// A serial device as the lights use it: raw at 115200 baud, eight data bits, no
// parity, no flow control, no translation of any byte (a 0x0A goes out as 0x0A),
// and never blocking. Termios on Linux, the communications API on Windows.

#include "core/SystemHandle.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

class SerialLine {
public:
    static constexpr int kBaud = 115200;

    // "/dev/ttyACM0", or "COM3" on Windows.
    explicit SerialLine(std::string device)
        : device_(std::move(device))
    {
    }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // False when the device cannot be opened or set up; Error() says why.
    bool Open();
    void Close() { handle_.Close(); }
    bool IsOpen() const { return handle_.IsOpen(); }

    enum class Heard { Byte, Nothing, Failed };
    // Waits at most `limit` for the device to send something, and takes what came.
    Heard Listen(std::chrono::milliseconds limit);
    // What the driver still holds for the device, in its own units (a UART's counts bytes,
    // a USB CDC board's whole write buffers); -1 when it cannot be asked. A Linux
    // pseudo-terminal says 0 however much its far end has not read: it hands each byte
    // on at once to the far end's own input, which nothing on this end can count or
    // drop (tcflush reaches only what is still on its way there).
    int Queued();

    enum class Sent { Sent, Full, Failed };
    // Full: the driver has no room now; nothing was sent.
    Sent Send(std::uint8_t value);

    // The system's error code of the last failure.
    int Error() const { return error_; }
    const std::string& Device() const { return device_; }

private:
    bool Fail();

    std::string device_;
    int error_ = 0;
    SystemHandle handle_;
};

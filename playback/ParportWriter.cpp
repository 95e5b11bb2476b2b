/*
 * Sends one byte to a parallel port through Linux's ppdev driver, doing the open, claim, write,
 * release and close within a single Write. DevicePath first turns the LPT name into a device path,
 * and a name it rejects ends the write before any device is touched. Only the folder is kept
 * between writes.
 */
#include "playback/ParportWriter.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <utility>

namespace {

// Closes the device on every way out of a write.
class DeviceHandle {
public:
    // O_NOCTTY keeps a terminal found at this path from becoming the process's controlling
    // terminal; O_CLOEXEC keeps the descriptor out of programs started by exec.
    explicit DeviceHandle(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY))
    {
    }
    ~DeviceHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

ParportWriter::ParportWriter(std::string deviceFolder)
    : deviceFolder_(std::move(deviceFolder))
{
}

std::optional<std::string> ParportWriter::DevicePath(std::string_view portName) const
{
    constexpr std::string_view kPrefix = "LPT";
    if (portName.size() <= kPrefix.size() || portName.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    const std::string_view digits = portName.substr(kPrefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The digits must reach the end of the name and fit an int, so "LPT2x", "LPT0" and an
    // overflowing number all give no path.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1)
        return std::nullopt;
    // LPT names count from 1, the devices from 0: "LPT2" becomes parport1.
    return deviceFolder_ + "/parport" + std::to_string(number - 1);
}

void ParportWriter::Write(std::string_view portName, std::uint8_t value)
{
    const auto path = DevicePath(portName);
    if (!path)
        return;
    const DeviceHandle device(*path);
    // Anything that is not a parallel port refuses the claim, so nothing is ever written to it.
    if (!device.IsOpen() || ::ioctl(device.Fd(), PPCLAIM) != 0)
        return;
    unsigned char data = value;
    ::ioctl(device.Fd(), PPWDATA, &data);
    ::ioctl(device.Fd(), PPRELEASE);
}

std::unique_ptr<PortWriter> MakeSystemPortWriter()
{
    return std::make_unique<ParportWriter>();
}

#include "playback/linux/ParportWriter.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Closes the device on every way out of a write.
class DeviceHandle {
public:
    // Non-blocking, so a device that does not answer cannot hold the output thread in open.
    explicit DeviceHandle(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~DeviceHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

ParportWriter::ParportWriter(ParallelAddress port, std::string_view deviceFolder)
    : path_(DevicePath(port, deviceFolder))
{
}

std::string ParportWriter::DevicePath(ParallelAddress port, std::string_view deviceFolder)
{
    return std::string(deviceFolder) + "/parport" + std::to_string(port.number - 1);
}

PortState ParportWriter::Write(std::uint8_t value)
{
    const DeviceHandle device(path_);
    if (!device.IsOpen())
        return Failed(errno);
    // Anything that is not a parallel port refuses the claim, so nothing is ever written to it.
    if (::ioctl(device.Fd(), PPCLAIM) != 0)
        return Failed(errno);
    unsigned char data = value;
    const bool written = ::ioctl(device.Fd(), PPWDATA, &data) == 0;
    const int writeError = errno;
    ::ioctl(device.Fd(), PPRELEASE);
    return written ? PortState::Written : Failed(writeError);
}

PortState ParportWriter::Failed(int error)
{
    lastError_ = error;
    return PortState::Unavailable;
}

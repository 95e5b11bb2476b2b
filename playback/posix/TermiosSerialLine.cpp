/*
 * Runs a serial device as a raw, non-blocking line at 115200 baud. Open comes first; then Send
 * hands over single bytes, Queued tells how many still wait in the kernel, and Listen waits for
 * incoming data. Only a failure in Open closes the handle.
 */
#include "playback/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

bool SerialLine::Open()
{
    Close();
    // Non-blocking: neither a modem line nor a full queue may ever hold up the output thread.
    handle_ = SystemHandle(::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!handle_.IsOpen())
        return Fail();
    const int fd = handle_.Get();
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return Fail();
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem's carrier line, and CREAD turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    // Without hardware flow control an unwired CTS line cannot hold back output; clearing CSTOPB
    // gives one stop bit.
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B115200) != 0 || ::cfsetospeed(&settings, B115200) != 0
        || ::tcsetattr(fd, TCSANOW, &settings) != 0)
        return Fail();
    return true;
}

bool SerialLine::Fail()
{
    // Saved before Close, whose own system call may overwrite errno.
    error_ = errno;
    Close();
    return false;
}

SerialLine::Heard SerialLine::Listen(std::chrono::milliseconds limit)
{
    pollfd wait{handle_.Get(), POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(limit.count()));
    if (ready < 0) {
        error_ = errno;
        return errno == EINTR ? Heard::Nothing : Heard::Failed;
    }
    if (ready == 0)
        return Heard::Nothing;
    unsigned char heard[64];
    // What was heard is dropped: up to 64 bytes are drained at once and reported as a single
    // Heard::Byte.
    const ssize_t count = ::read(handle_.Get(), heard, sizeof heard);
    if (count > 0)
        return Heard::Byte;
    // Readable yet nothing to read: the far end hung up.
    error_ = count < 0 ? errno : EIO;
    return count < 0 && errno == EAGAIN ? Heard::Nothing : Heard::Failed;
}

int SerialLine::Queued()
{
    int queued = 0;
    return ::ioctl(handle_.Get(), TIOCOUTQ, &queued) == 0 ? queued : -1;
}

SerialLine::Sent SerialLine::Send(std::uint8_t value)
{
    const ssize_t written = ::write(handle_.Get(), &value, 1);
    if (written == 1)
        return Sent::Sent;
    if (written < 0 && errno != EAGAIN) {
        error_ = errno;
        return Sent::Failed;
    }
    // The byte was not taken, so the caller still has it to send.
    return Sent::Full;
}

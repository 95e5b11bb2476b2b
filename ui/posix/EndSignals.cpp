#include "ui/EndSignals.h"

#include "core/SystemHandle.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler's only state: the end it writes to, set before the handlers go in and
// cleared after they go out. Lock-free, so a handler may read it on any thread.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a signal: the end comes either way.
    [[maybe_unused]] const auto written = ::write(writeEnd.load(), &number, 1);
    errno = saved;
}

} // namespace

struct EndSignals::Channel {
    SystemHandle readEnd;
    SystemHandle writeEnd;
    std::array<struct sigaction, kEndSignals.size()> before{};
    std::unique_ptr<QSocketNotifier> notifier;
};

EndSignals::EndSignals(QObject* parent)
    : QObject(parent)
    , channel_(std::make_unique<Channel>())
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    channel_->readEnd = SystemHandle(fds[0]);
    channel_->writeEnd = SystemHandle(fds[1]);
    channel_->notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read, this);
    connect(channel_->notifier.get(), &QSocketNotifier::activated, this, &EndSignals::Deliver);
    writeEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &action, &channel_->before[i]);
}

EndSignals::~EndSignals()
{
    if (!channel_->writeEnd.IsOpen())
        return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &channel_->before[i], nullptr);
    writeEnd = -1;
}

void EndSignals::Deliver()
{
    unsigned char number = 0;
    while (::read(channel_->readEnd.Get(), &number, 1) == 1)
        emit Received(number);
}

void EndSignals::EndAsBy(int signal)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Not reached for the three end signals, whose default is to end the process.
    ::_exit(128 + signal);
}

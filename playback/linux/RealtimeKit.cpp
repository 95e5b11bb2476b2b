#include "playback/linux/RealtimeKit.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kObject = "/org/freedesktop/RealtimeKit1";
constexpr const char* kInterface = "org.freedesktop.RealtimeKit1";

struct BusClose {
    // No flush: a peer that reads nothing must not hold the request past its deadline.
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

// An sd_bus_error that frees what the bus put in it.
struct BusError {
    BusError() = default;
    ~BusError() { sd_bus_error_free(&error); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;

    std::string Describe(int result) const
    {
        if (sd_bus_error_is_set(&error))
            return std::string(error.name) + (error.message != nullptr ? std::string(": ") + error.message : std::string());
        return std::strerror(-result);
    }
    bool NoSuchService() const
    {
        return sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER, nullptr) != 0;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
};

RealtimeKit::Reply Failed(RealtimeKit::Answer answer, std::string why)
{
    return RealtimeKit::Reply{answer, std::move(why), 0};
}

// Set while a request of this process is under way: the one hand-off between askers.
std::atomic<bool> requestUnderWay{false};

using Clock = std::chrono::steady_clock;

// The whole request's time, and what is left of it.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : timeout_(timeout)
        , end_(Clock::now() + timeout)
    {
    }
    // What is left, in microseconds as sd-bus takes them; 0 once it has passed (sd-bus
    // reads 0 as its own default, so a live wait is never 0).
    std::uint64_t Left() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end_ - Clock::now()).count();
        return left <= 0 ? 0 : static_cast<std::uint64_t>(left);
    }
    bool Passed() const { return Left() == 0; }
    std::string Words() const
    {
        const auto count = timeout_.count();
        return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
    }

private:
    std::chrono::milliseconds timeout_;
    Clock::time_point end_;
};

RealtimeKit::Reply TimedOut(const Deadline& deadline, const std::string& what)
{
    return Failed(RealtimeKit::Answer::TimedOut, what + " did not answer within " + deadline.Words());
}

bool IsLostConnection(int result)
{
    return result == -ECONNRESET || result == -ENOTCONN || result == -EPIPE || result == -ECONNABORTED || result == -ESHUTDOWN;
}

// The system bus, connected and authenticated before the deadline. sd-bus's own wait for
// a connection knows no deadline (it allows 90 s for authentication), so the setup is
// driven here: a non-blocking connect, then the handshake step by step.
RealtimeKit::Reply OpenSystemBus(Bus& bus, const Deadline& deadline)
{
    sd_bus* made = nullptr;
    if (const int result = sd_bus_new(&made); result < 0)
        return Failed(RealtimeKit::Answer::NotRunning, std::string("no system bus: ") + std::strerror(-result));
    bus.reset(made);
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    int result = sd_bus_set_address(made, address != nullptr && address[0] != '\0' ? address : "unix:path=/run/dbus/system_bus_socket");
    if (result >= 0)
        result = sd_bus_set_bus_client(made, 1);
    if (result >= 0)
        result = sd_bus_start(made);
    if (result < 0)
        return Failed(RealtimeKit::Answer::NotRunning, std::string("no system bus: ") + std::strerror(-result));
    for (;;) {
        result = sd_bus_is_ready(made);
        if (result > 0)
            return RealtimeKit::Reply{RealtimeKit::Answer::Granted, {}, 0};
        if (result == 0)
            result = sd_bus_process(made, nullptr);
        if (result == 0) {
            if (deadline.Passed())
                return TimedOut(deadline, "the system bus");
            result = sd_bus_wait(made, deadline.Left());
        }
        if (result < 0)
            return Failed(IsLostConnection(result) ? RealtimeKit::Answer::WentAway : RealtimeKit::Answer::NotRunning,
                          std::string("the system bus: ") + std::strerror(-result));
    }
}

// What a failed call means: before the deadline, a broker that did not answer went away
// (the bus answers for it when it leaves); after it, the broker was too slow.
RealtimeKit::Reply CallFailed(const BusError& error, int result, const Deadline& deadline)
{
    if (error.NoSuchService())
        return Failed(RealtimeKit::Answer::NotRunning, error.Describe(result));
    if (result == -ETIMEDOUT && deadline.Passed())
        return TimedOut(deadline, "rtkit");
    if (result == -ETIMEDOUT || IsLostConnection(result)
        || sd_bus_error_has_names(&error.error, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_DISCONNECTED, nullptr) != 0)
        return Failed(RealtimeKit::Answer::WentAway, "rtkit went away before it answered (" + error.Describe(result) + ")");
    return Failed(RealtimeKit::Answer::Refused, error.Describe(result));
}

// Each call waits only for what is left of the request's time.
bool AllowWhatIsLeft(sd_bus* bus, const Deadline& deadline)
{
    const std::uint64_t left = deadline.Left();
    return left != 0 && sd_bus_set_method_call_timeout(bus, left) >= 0;
}

RealtimeKit::Reply Ask(pid_t thread, const Deadline& deadline)
{
    Bus bus;
    if (RealtimeKit::Reply opened = OpenSystemBus(bus, deadline); opened.answer != RealtimeKit::Answer::Granted)
        return opened;

    std::int32_t maxPriority = 0;
    {
        BusError error;
        if (!AllowWhatIsLeft(bus.get(), deadline))
            return TimedOut(deadline, "rtkit");
        if (const int result = sd_bus_get_property_trivial(bus.get(), kService, kObject, kInterface, "MaxRealtimePriority",
                                                           &error.error, 'i', &maxPriority);
            result < 0)
            return CallFailed(error, result, deadline);
    }
    std::int64_t maxRunTime = 0;
    {
        BusError error;
        if (!AllowWhatIsLeft(bus.get(), deadline))
            return TimedOut(deadline, "rtkit");
        if (const int result = sd_bus_get_property_trivial(bus.get(), kService, kObject, kInterface, "RTTimeUSecMax",
                                                           &error.error, 'x', &maxRunTime);
            result < 0)
            return CallFailed(error, result, deadline);
    }
    const int priority = std::min(RealtimeKit::kPriority, static_cast<int>(maxPriority));
    if (priority < 1)
        return Failed(RealtimeKit::Answer::BrokerLimits, "rtkit allows no real-time priority (its MaxRealtimePriority is " + std::to_string(maxPriority) + ")");
    const auto least = RealtimeKit::kLeastRunTime.count();
    if (maxRunTime < least)
        return Failed(RealtimeKit::Answer::BrokerLimits, "rtkit allows a real-time thread " + std::to_string(maxRunTime) + " us of run time (its RTTimeUSecMax), below the "
                                                             + std::to_string(least) + " us a step needs");

    rlimit current{};
    if (::getrlimit(RLIMIT_RTTIME, &current) != 0)
        return Failed(RealtimeKit::Answer::LimitTooLow, std::string("RLIMIT_RTTIME: ") + std::strerror(errno));
    const auto limit = RealtimeKit::RunTimeLimit(current, static_cast<std::uint64_t>(maxRunTime));
    if (!limit)
        return Failed(RealtimeKit::Answer::LimitTooLow, "this process's hard RLIMIT_RTTIME is " + std::to_string(current.rlim_max) + " us, below the "
                                                            + std::to_string(least) + " us a step needs");
    if (::setrlimit(RLIMIT_RTTIME, &*limit) != 0)
        return Failed(RealtimeKit::Answer::LimitTooLow, std::string("cannot set RLIMIT_RTTIME: ") + std::strerror(errno));

    BusError error;
    if (!AllowWhatIsLeft(bus.get(), deadline))
        return TimedOut(deadline, "rtkit");
    if (const int result = sd_bus_call_method(bus.get(), kService, kObject, kInterface, "MakeThreadRealtime", &error.error,
                                              nullptr, "tu", static_cast<std::uint64_t>(thread), static_cast<std::uint32_t>(priority));
        result < 0)
        return CallFailed(error, result, deadline);
    return RealtimeKit::Reply{RealtimeKit::Answer::Granted, {}, priority};
}

} // namespace

std::optional<rlimit> RealtimeKit::RunTimeLimit(const rlimit& current, std::uint64_t brokerMaxMicroseconds)
{
    // rtkit refuses a process whose hard limit is unset or above its maximum. A process can
    // lower its hard limit but never raise it again, so one too low already stays too low.
    const rlim_t hard = std::min<rlim_t>(current.rlim_max, static_cast<rlim_t>(brokerMaxMicroseconds));
    if (hard < static_cast<rlim_t>(kLeastRunTime.count()))
        return std::nullopt;
    // A real-time thread that runs past the soft limit without sleeping gets SIGXCPU, and
    // SIGKILL at the hard one. Ours sleeps on its timer at every step and does one byte's
    // work between two sleeps, so it stays far below either; the soft limit sits halfway
    // so a runaway would be told before it is killed.
    const rlim_t soft = std::min(current.rlim_cur, hard / 2);
    return rlimit{soft, hard};
}

RealtimeKit::Reply RealtimeKit::MakeThreadRealtime(pid_t thread, std::chrono::milliseconds timeout)
{
    if (requestUnderWay.exchange(true))
        return Failed(Answer::Pending, "a request is under way already");
    const Reply reply = Ask(thread, Deadline(timeout));
    requestUnderWay.store(false);
    return reply;
}

void RealtimeKit::AskInBackground(pid_t thread, std::function<void(const Reply&)> answered, std::chrono::milliseconds timeout)
{
    // Claimed here, before the helper starts, so a burst of ONs starts one helper, not many.
    if (requestUnderWay.exchange(true))
        return;
    // Detached: it shares nothing with the asking thread but copies, and ends by the
    // deadline at the latest, whatever the bus does; its bus goes with it.
    try {
        std::thread([thread, answered = std::move(answered), timeout] {
            const Reply reply = Ask(thread, Deadline(timeout));
            requestUnderWay.store(false);
            if (answered)
                answered(reply);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: no request, and the next ON may try again.
        requestUnderWay.store(false);
    }
}

bool RealtimeKit::RequestPending()
{
    return requestUnderWay.load();
}

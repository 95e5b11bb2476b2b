#include "playback/linux/RealtimeKit.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kObject = "/org/freedesktop/RealtimeKit1";
constexpr const char* kInterface = "org.freedesktop.RealtimeKit1";

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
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
    // A bus of the asking thread's own: sd-bus connections are not shared between threads.
    sd_bus* opened = nullptr;
    if (const int result = sd_bus_open_system(&opened); result < 0)
        return Failed(Answer::NotRunning, std::string("no system bus: ") + std::strerror(-result));
    const Bus bus(opened);
    sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(std::chrono::microseconds(timeout).count()));

    std::int32_t maxPriority = 0;
    {
        BusError error;
        if (const int result = sd_bus_get_property_trivial(bus.get(), kService, kObject, kInterface, "MaxRealtimePriority",
                                                           &error.error, 'i', &maxPriority);
            result < 0)
            return Failed(error.NoSuchService() ? Answer::NotRunning : Answer::Refused, error.Describe(result));
    }
    std::int64_t maxRunTime = 0;
    {
        BusError error;
        if (const int result = sd_bus_get_property_trivial(bus.get(), kService, kObject, kInterface, "RTTimeUSecMax",
                                                           &error.error, 'x', &maxRunTime);
            result < 0)
            return Failed(Answer::Refused, error.Describe(result));
    }
    const int priority = std::min(kPriority, static_cast<int>(maxPriority));
    if (priority < 1)
        return Failed(Answer::Refused, "the broker allows no real-time priority (MaxRealtimePriority " + std::to_string(maxPriority) + ")");

    rlimit current{};
    if (::getrlimit(RLIMIT_RTTIME, &current) != 0)
        return Failed(Answer::LimitTooLow, std::string("RLIMIT_RTTIME: ") + std::strerror(errno));
    const auto limit = RunTimeLimit(current, static_cast<std::uint64_t>(std::max<std::int64_t>(maxRunTime, 0)));
    if (!limit)
        return Failed(Answer::LimitTooLow, "the hard RLIMIT_RTTIME is " + std::to_string(current.rlim_max) + " us, below the "
                                               + std::to_string(kLeastRunTime.count()) + " us a step needs");
    if (::setrlimit(RLIMIT_RTTIME, &*limit) != 0)
        return Failed(Answer::LimitTooLow, std::string("cannot set RLIMIT_RTTIME: ") + std::strerror(errno));

    BusError error;
    if (const int result = sd_bus_call_method(bus.get(), kService, kObject, kInterface, "MakeThreadRealtime", &error.error,
                                              nullptr, "tu", static_cast<std::uint64_t>(thread), static_cast<std::uint32_t>(priority));
        result < 0)
        return Failed(error.NoSuchService() ? Answer::NotRunning : Answer::Refused, error.Describe(result));
    return Reply{Answer::Granted, {}, priority};
}

void RealtimeKit::AskInBackground(pid_t thread, std::function<void(const Reply&)> answered, std::chrono::milliseconds timeout)
{
    // Detached: it shares nothing with the asking thread but copies, and ends by the
    // timeout at the latest, whatever the bus does.
    std::thread([thread, answered = std::move(answered), timeout] {
        const Reply reply = MakeThreadRealtime(thread, timeout);
        if (answered)
            answered(reply);
    }).detach();
}

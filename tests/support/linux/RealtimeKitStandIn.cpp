// A stand-in for the desktop's real-time broker (rtkit-daemon) on a private system bus, for
// the tests and benches. It answers as rtkit does: the same name, object, properties and
// MakeThreadRealtime, refusing what rtkit refuses (a priority above MaxRealtimePriority, a
// process whose hard RLIMIT_RTTIME is unset or above RTTimeUSecMax, a thread of another
// process) and otherwise giving the thread SCHED_RR, which it can do when it runs as root.
//
//   realtimekit_stand_in [--max-priority N] [--rttime-max USEC] [--refuse TEXT] [--silent]
//                        [--late MS] [--vanish] [--log PATH]
//
// --refuse answers every request with TEXT, as rtkit does when polkit says no; --silent never
// answers, as a hung broker; --late answers everything, its properties too, MS late, as a
// broker under load; --vanish leaves the bus when asked, as a broker that stops or crashes.
// --log appends one line per request. "ready" on standard output once it owns its name.

#include <systemd/sd-bus.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct Settings {
    std::int32_t maxPriority = 20;
    std::int32_t minNice = -15;
    std::int64_t runTimeMax = 200'000;
    std::string refusal;
    bool silent = false;
    int lateMilliseconds = 0;
    bool vanish = false;
    std::string log;
};

void AnswerLate(const Settings& settings)
{
    if (settings.lateMilliseconds > 0)
        ::usleep(static_cast<useconds_t>(settings.lateMilliseconds) * 1000);
}

// The properties, each after the delay --late asks for.
int GetProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* data, sd_bus_error*)
{
    const Settings& settings = *static_cast<const Settings*>(data);
    AnswerLate(settings);
    const std::string name = property;
    if (name == "MaxRealtimePriority")
        return sd_bus_message_append(reply, "i", settings.maxPriority);
    if (name == "MinNiceLevel")
        return sd_bus_message_append(reply, "i", settings.minNice);
    return sd_bus_message_append(reply, "x", settings.runTimeMax);
}

// The hard RLIMIT_RTTIME of `pid` in microseconds, as /proc shows it; nothing when unlimited.
std::optional<std::uint64_t> HardRunTimeLimit(std::uint64_t pid, bool& readable)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    readable = false;
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max realtime timeout", 0) != 0)
            continue;
        std::istringstream fields(line.substr(std::strlen("Max realtime timeout")));
        std::string soft;
        std::string hard;
        fields >> soft >> hard;
        readable = true;
        if (hard == "unlimited")
            return std::nullopt;
        return std::stoull(hard);
    }
    return std::nullopt;
}

void Log(const Settings& settings, const std::string& line)
{
    if (settings.log.empty())
        return;
    std::ofstream(settings.log, std::ios::app) << line << '\n';
}

int Refuse(sd_bus_error* error, const Settings& settings, const std::string& request, const std::string& why)
{
    Log(settings, request + " refused: " + why);
    return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, why.c_str());
}

int MakeThreadRealtime(sd_bus_message* message, void* data, sd_bus_error* error)
{
    const Settings& settings = *static_cast<const Settings*>(data);
    std::uint64_t thread = 0;
    std::uint32_t priority = 0;
    if (const int result = sd_bus_message_read(message, "tu", &thread, &priority); result < 0)
        return result;
    const std::string request = "thread " + std::to_string(thread) + " priority " + std::to_string(priority);
    if (settings.silent) {
        Log(settings, request + " left unanswered");
        return 1;
    }
    if (settings.vanish) {
        Log(settings, request + " left the bus");
        std::_Exit(0);
    }
    AnswerLate(settings);
    if (!settings.refusal.empty())
        return Refuse(error, settings, request, settings.refusal);
    if (priority < 1 || priority > static_cast<std::uint32_t>(settings.maxPriority))
        return Refuse(error, settings, request, "priority outside 1 to MaxRealtimePriority");

    sd_bus_creds* creds = nullptr;
    if (const int result = sd_bus_query_sender_creds(message, SD_BUS_CREDS_PID, &creds); result < 0)
        return result;
    pid_t pid = 0;
    const int pidResult = sd_bus_creds_get_pid(creds, &pid);
    sd_bus_creds_unref(creds);
    if (pidResult < 0)
        return pidResult;

    struct stat task {};
    if (::stat(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread)).c_str(), &task) != 0)
        return Refuse(error, settings, request, "the thread is not the caller's");
    bool readable = false;
    const auto hard = HardRunTimeLimit(static_cast<std::uint64_t>(pid), readable);
    if (!readable || !hard)
        return Refuse(error, settings, request, "RLIMIT_RTTIME has no hard limit");
    if (*hard > static_cast<std::uint64_t>(settings.runTimeMax))
        return Refuse(error, settings, request, "RLIMIT_RTTIME hard limit above RTTimeUSecMax");

    sched_param parameters{};
    parameters.sched_priority = static_cast<int>(priority);
    if (::sched_setscheduler(static_cast<pid_t>(thread), SCHED_RR | SCHED_RESET_ON_FORK, &parameters) != 0) {
        const int cause = errno;
        Log(settings, request + " failed: " + std::strerror(cause));
        return sd_bus_error_set_errno(error, cause);
    }
    Log(settings, request + " granted");
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MaxRealtimePriority", "i", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinNiceLevel", "i", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("RTTimeUSecMax", "x", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("MakeThreadRealtime", "tu", "", MakeThreadRealtime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--max-priority" && hasValue)
            settings.maxPriority = std::atoi(argv[++i]);
        else if (option == "--rttime-max" && hasValue)
            settings.runTimeMax = std::atoll(argv[++i]);
        else if (option == "--refuse" && hasValue)
            settings.refusal = argv[++i];
        else if (option == "--log" && hasValue)
            settings.log = argv[++i];
        else if (option == "--silent")
            settings.silent = true;
        else if (option == "--late" && hasValue)
            settings.lateMilliseconds = std::atoi(argv[++i]);
        else if (option == "--vanish")
            settings.vanish = true;
        else {
            std::fprintf(stderr, "realtimekit_stand_in: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    sd_bus* bus = nullptr;
    if (int result = sd_bus_open_system(&bus); result < 0) {
        std::fprintf(stderr, "realtimekit_stand_in: no system bus: %s\n", std::strerror(-result));
        return 1;
    }
    if (int result = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1", kVtable, &settings);
        result < 0) {
        std::fprintf(stderr, "realtimekit_stand_in: %s\n", std::strerror(-result));
        return 1;
    }
    if (int result = sd_bus_request_name(bus, "org.freedesktop.RealtimeKit1", 0); result < 0) {
        std::fprintf(stderr, "realtimekit_stand_in: cannot own the name: %s\n", std::strerror(-result));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int result = sd_bus_process(bus, nullptr);
        if (result < 0)
            return 1;
        if (result == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
            return 1;
    }
}

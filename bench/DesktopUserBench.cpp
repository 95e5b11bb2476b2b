// On time as a desktop user meets it: playback at 1 ms a step by a user without privileges
// (RLIMIT_RTPRIO 0, so SCHED_FIFO is refused), while a compile loop at normal priority runs
// on every core; once with the desktop's real-time broker granting (the stand-in the tests
// use, on a private system bus) and once with no broker. The two take turns, so a busy
// moment of the machine falls on both alike; as root, a third run with SCHED_FIFO shows what
// the machine itself allows at that moment. Run as root, the playing part drops to
// "nobody" with RLIMIT_RTPRIO 0; otherwise it runs as the user it is.

#include "bench/Bench.h"
#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/StepTimer.h"
#include "support/RecordingPort.h"
#include "support/linux/PrivateSystemBus.h"

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kInterval = 1ms;
constexpr auto kRunLength = 5s;
constexpr int kRounds = 3;
constexpr double kNominalStepsPerSecond = 1000.0;
constexpr double kStepsTarget = 0.998;
constexpr double kPeriodP99TargetMs = 1.2;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// What a playing child reports back through its pipe.
struct Played {
    double stepsRatio = 0;   // steps per second / the nominal 1000
    double periodP99Ms = 0;  // 99th percentile of the time between two port writes
    int realTime = 0;        // whether the output thread ran real-time at the end
    double realTimeAfterMs = -1;  // how long after ON it was found running real-time
};

// A translation unit that keeps the compiler busy for a second or so, over and over.
class CompileLoops {
public:
    explicit CompileLoops(const std::filesystem::path& folder)
    {
        const auto source = folder / "busy.cpp";
        std::ofstream(source) << "#include <map>\n#include <regex>\n#include <string>\n#include <vector>\n"
                                 "template <int N> struct F { static int v() { return F<N - 1>::v() + N; } };\n"
                                 "template <> struct F<0> { static int v() { return 0; } };\n"
                                 "int busy() { std::map<std::string, std::vector<std::regex>> m; m[\"a\"].emplace_back(\"b+\");"
                                 " return F<300>::v() + static_cast<int>(m.size()); }\n";
        const std::string loop = "while :; do c++ -O2 -c -o /dev/null '" + source.string() + "'; done";
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned core = 0; core < cores; ++core) {
            posix_spawnattr_t attributes;
            posix_spawnattr_init(&attributes);
            // Its own process group, so the loop and the compiler it runs stop together.
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
            const char* argv[] = {"sh", "-c", loop.c_str(), nullptr};
            pid_t pid = 0;
            if (::posix_spawnp(&pid, "sh", nullptr, &attributes, const_cast<char* const*>(argv), environ) == 0)
                groups_.push_back(pid);
            posix_spawnattr_destroy(&attributes);
        }
    }
    ~CompileLoops()
    {
        for (const pid_t group : groups_) {
            ::kill(-group, SIGTERM);
            int status = 0;
            ::waitpid(group, &status, 0);
        }
    }
    CompileLoops(const CompileLoops&) = delete;
    CompileLoops& operator=(const CompileLoops&) = delete;
    std::size_t Count() const { return groups_.size(); }

private:
    std::vector<pid_t> groups_;
};

int OutputThreadPolicy()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == OutputThread::kThreadName)
            return ::sched_getscheduler(std::stoi(task.path().filename().string())) & ~SCHED_RESET_ON_FORK;
    }
    return -1;
}

// In the child: plays a pattern of 1000 steps at 1 ms to a recording port for a run's length.
Played PlayAsThisUser()
{
    StepTable table(1001);
    for (int step = 1; step <= 1000; ++step)
        table.ByteToStep(step % 256, step);
    auto port = std::make_shared<RecordingPort>();
    port->Reserve(static_cast<std::size_t>(kRunLength / kInterval) * 2 + 64);
    PinnedSteps pinned(table);
    const auto start = std::chrono::steady_clock::now();
    OutputThread output(OutputThread::Setup{pinned.Bytes(), port, MakeSystemStepTimer(), kInterval, {}});
    Played played;
    const auto isRealTime = [] {
        const int policy = OutputThreadPolicy();
        return policy == SCHED_RR || policy == SCHED_FIFO;
    };
    while (std::chrono::steady_clock::now() - start < kRunLength) {
        if (played.realTimeAfterMs < 0 && isRealTime())
            played.realTimeAfterMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(played.realTimeAfterMs < 0 ? 1ms : 100ms);
    }
    played.realTime = isRealTime();
    output.Stop();
    const auto stamps = port->Stamps();
    if (stamps.size() < 2)
        return played;
    std::vector<double> periods;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
    played.periodP99Ms = bench::Percentile(std::move(periods), 0.99);
    played.stepsRatio = static_cast<double>(stamps.size()) / std::chrono::duration<double>(stamps.back() - start).count() / kNominalStepsPerSecond;
    return played;
}

enum class Who { DesktopUser, Root };

// A run in a child process as an unprivileged user (or, for the machine's own limit, as
// root, who gets SCHED_FIFO); nothing when it could not drop.
std::optional<Played> Play(Who who)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const rlimit noRealTime{0, 0};
        if (who == Who::DesktopUser && ::geteuid() == 0
            && (::setrlimit(RLIMIT_RTPRIO, &noRealTime) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(1);
        const Played played = PlayAsThisUser();
        const bool written = ::write(pipe[1], &played, sizeof played) == static_cast<ssize_t>(sizeof played);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    Played played;
    const bool read = child > 0 && ::read(pipe[0], &played, sizeof played) == static_cast<ssize_t>(sizeof played);
    ::close(pipe[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!read)
        return std::nullopt;
    return played;
}

struct Side {
    const char* name;
    std::vector<double> steps;
    std::vector<double> p99;
    int realTimeRuns = 0;
    std::vector<double> realTimeAfterMs;

    void Add(const Played& played)
    {
        steps.push_back(played.stepsRatio);
        p99.push_back(played.periodP99Ms);
        realTimeRuns += played.realTime;
        if (played.realTimeAfterMs >= 0)
            realTimeAfterMs.push_back(played.realTimeAfterMs);
    }
    void Report() const
    {
        std::printf("  %s: the output thread ran real-time in %d of %zu runs; steps/s over nominal per run:", name, realTimeRuns, steps.size());
        for (const double ratio : steps)
            std::printf(" %.4f", ratio);
        std::printf("; p99 period per run:");
        for (const double ms : p99)
            std::printf(" %.3f ms", ms);
        if (!realTimeAfterMs.empty())
            std::printf("; real-time from %.0f ms after ON (median)", bench::Median(realTimeAfterMs));
        std::printf("\n");
        const double ratio = bench::Median(steps);
        const double period = bench::Median(p99);
        char target[64];
        std::snprintf(target, sizeof target, "at least %.3fx of the nominal 1000", kStepsTarget);
        bench::Report(std::string("steps per second at 1 ms on a busy machine, ") + name, ratio, "x", target, ratio >= kStepsTarget);
        std::snprintf(target, sizeof target, "under %.1f ms", kPeriodP99TargetMs);
        bench::Report(std::string("99th-percentile period at 1 ms on a busy machine, ") + name, period, "ms", target,
                      period < kPeriodP99TargetMs);
    }
};

void Run()
{
    PrivateSystemBus bus;
    if (!bus.IsReady()) {
        std::printf("dbus-daemon cannot be started here: no figures\n");
        return;
    }
    char folder[] = "/tmp/ravelon-busy-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::printf("no temporary folder\n");
        return;
    }
    std::printf("playing as %s, RLIMIT_RTPRIO 0 %s; the broker stand-in %s\n", ::geteuid() == 0 ? "nobody" : "this user",
                ::geteuid() == 0 ? "(set)" : "(as inherited)", ::geteuid() == 0 ? "runs as root and can grant" : "cannot grant as a user");
    Side with{"desktop user with the broker", {}, {}, 0, {}};
    Side without{"desktop user without a broker", {}, {}, 0, {}};
    Side root{"root with SCHED_FIFO (the machine's limit)", {}, {}, 0, {}};
    {
        const CompileLoops loops{std::filesystem::path(folder)};
        std::printf("a compile loop on each of %zu cores, %d rounds of %.0f s runs\n", loops.Count(), kRounds,
                    std::chrono::duration<double>(kRunLength).count());
        std::fflush(stdout);
        for (int round = 0; round < kRounds; ++round) {
            if (bus.StartRealtimeKit()) {
                if (const auto played = Play(Who::DesktopUser))
                    with.Add(*played);
            }
            bus.StopRealtimeKit();
            if (const auto played = Play(Who::DesktopUser))
                without.Add(*played);
            if (::geteuid() == 0) {
                if (const auto played = Play(Who::Root))
                    root.Add(*played);
            }
        }
    }
    std::filesystem::remove_all(folder);
    with.Report();
    without.Report();
    if (!root.steps.empty()) {
        root.Report();
        const double ratio = bench::Median(with.steps) / bench::Median(root.steps);
        bench::Report("steps per second, desktop user with the broker / root with SCHED_FIFO in the same rounds", ratio, "x",
                      "at least 0.998x", ratio >= kStepsTarget);
    }
}

const bench::Register registered("desktop-user", Run);

} // namespace

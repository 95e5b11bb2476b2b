#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/linux/RealtimeKit.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/Unprivileged.h"
#include "support/linux/PrivateSystemBus.h"

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr rlim_t kUnlimited = RLIM_INFINITY;

#if defined(__SANITIZE_THREAD__)
// Read by the last test, which leaves out its thread count when this is true.
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// Grants need a stand-in that may set another user's scheduling: one run as root.
bool CanGrant()
{
    return ::geteuid() == 0;
}

struct Broker : ::testing::Test {
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests below may take a ready
        // bus for granted.
        if (!bus.IsReady())
            GTEST_SKIP() << "dbus-daemon cannot be started here";
    }
    PrivateSystemBus bus;
};

// What one thread was told, and the scheduling it had after.
struct Asked {
    RealtimeKit::Reply reply;
    int policy = -1;
    rlimit runTime{};
};

// Asks from a short-lived thread, so that a grant changes that thread and not the one running the
// test. The join comes before the return, which makes the captured result complete and free of
// races.
Asked AskForAThread(std::chrono::milliseconds timeout)
{
    Asked asked;
    std::thread([&] {
        asked.reply = RealtimeKit::MakeThreadRealtime(::gettid(), timeout);
        // The policy belongs to a thread, so it has to be read in here, before the thread ends.
        // The kernel reports the reset-on-fork flag in the same number; without the mask a granted
        // thread would not compare equal to SCHED_RR. The run-time limit belongs to the whole
        // process and can be read after the join.
        asked.policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    }).join();
    ::getrlimit(RLIMIT_RTTIME, &asked.runTime);
    return asked;
}

// The thread of this process that plays, found by its name.
pid_t OutputThreadId()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == OutputThread::kThreadName)
            return static_cast<pid_t>(std::stoi(task.path().filename().string()));
    }
    // No thread has id 0, so it can stand for "not found".
    return 0;
}

} // namespace

TEST(RealtimeKitLimit, TheHardLimitGoesNoHigherThanTheBrokerAllowsAndNeverUp)
{
    struct Case { rlimit current; std::uint64_t brokerMax; std::optional<rlimit> expected; const char* why; };
    // The hard limit is the lower of the inherited one and the broker's, and the soft limit is at
    // most half of that. With an inherited hard limit of 50'000 and a broker maximum of 200'000,
    // the result is 50'000 hard and 25'000 soft. A soft limit of 20'000 is already below half of
    // 200'000 and stays as it is. An unprivileged process cannot raise a hard limit again, so a
    // result too low to play with has to be no result, not a limit that gets set.
    const Case cases[] = {
        {{kUnlimited, kUnlimited}, 200'000, rlimit{100'000, 200'000}, "unset: the broker's maximum, the soft limit below it"},
        {{kUnlimited, 50'000}, 200'000, rlimit{25'000, 50'000}, "a lower inherited hard limit stays"},
        {{20'000, kUnlimited}, 200'000, rlimit{20'000, 200'000}, "a lower soft limit stays"},
        {{kUnlimited, kUnlimited}, 30'000, rlimit{15'000, 30'000}, "a stricter broker"},
        {{kUnlimited, 5'000}, 200'000, std::nullopt, "inherited too low to play: not lowered further, not asked"},
        {{kUnlimited, kUnlimited}, 5'000, std::nullopt, "a broker that allows too little"},
    };
    for (const auto& c : cases) {
        const auto limit = RealtimeKit::RunTimeLimit(c.current, c.brokerMax);
        ASSERT_EQ(limit.has_value(), c.expected.has_value()) << c.why;
        // The assertion above makes both sides agree, so a limit here means that the expected one
        // can be read too.
        if (limit) {
            EXPECT_EQ(limit->rlim_cur, c.expected->rlim_cur) << c.why;
            EXPECT_EQ(limit->rlim_max, c.expected->rlim_max) << c.why;
        }
    }
}

TEST_F(Broker, ADesktopUsersThreadGetsWhatTheBrokerAnswers)
{
    struct Case {
        std::vector<std::string> standIn;  // empty: no broker on the bus
        rlim_t inheritedHard;
        RealtimeKit::Answer answer;
        int priority;
        const char* why;
    };
    // The priority asked for is 10 unless the broker's maximum is lower: with --max-priority 3 it
    // becomes 3. Cases without a grant expect priority 0 here, but only granted ones have it
    // compared.
    const Case cases[] = {
        {{"--log", bus.LogPath()}, kUnlimited, RealtimeKit::Answer::Granted, 10, "granted at our priority"},
        {{"--log", bus.LogPath(), "--max-priority", "3"}, kUnlimited, RealtimeKit::Answer::Granted, 3, "asked within its maximum"},
        {{"--log", bus.LogPath(), "--rttime-max", "50000"}, kUnlimited, RealtimeKit::Answer::Granted, 10, "the limit set within its maximum"},
        {{"--log", bus.LogPath()}, 5'000, RealtimeKit::Answer::LimitTooLow, 0, "a hard limit too low to play: not asked"},
        {{"--log", bus.LogPath(), "--refuse", "Not in an active session"}, kUnlimited, RealtimeKit::Answer::Refused, 0, "polkit said no"},
        {{"--log", bus.LogPath(), "--silent"}, kUnlimited, RealtimeKit::Answer::TimedOut, 0, "no answer in time"},
        {{}, kUnlimited, RealtimeKit::Answer::NotRunning, 0, "no broker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Only the granting cases need root; the refusals are still tested without it.
        if (c.answer == RealtimeKit::Answer::Granted && !CanGrant())
            continue;
        // Requests logged for one case must not be there when the next one looks at what was
        // asked.
        std::filesystem::remove(bus.LogPath());
        if (c.standIn.empty())
            bus.StopRealtimeKit();
        else
            ASSERT_TRUE(bus.StartRealtimeKit(c.standIn));
        // The extra parentheses keep the commas inside the lambda from splitting it into several
        // macro arguments.
        RUN_UNPRIVILEGED(([&] {
            // Soft and hard are set alike, as a process would inherit them from a session with
            // that limit.
            const rlimit inherited{c.inheritedHard, c.inheritedHard};
            ASSERT_EQ(::setrlimit(RLIMIT_RTTIME, &inherited), 0);
            const Asked asked = AskForAThread(1s);
            EXPECT_EQ(asked.reply.answer, c.answer) << asked.reply.why;
            if (c.answer == RealtimeKit::Answer::Granted) {
                EXPECT_EQ(asked.policy, SCHED_RR);
                EXPECT_EQ(asked.reply.priority, c.priority);
                // The limit began as unlimited, so any other value shows that it was lowered on
                // the way to the grant. The broker refuses a thread whose process has no hard
                // limit.
                EXPECT_NE(asked.runTime.rlim_max, kUnlimited);
            } else {
                EXPECT_EQ(asked.policy, SCHED_OTHER);
                EXPECT_FALSE(asked.reply.why.empty()) << "a refusal says why";
            }
        }));
        // The policy alone cannot tell "refused" from "never asked"; the recorded requests can.
        if (c.answer == RealtimeKit::Answer::LimitTooLow) {
            EXPECT_TRUE(bus.Requests().empty()) << "asked all the same";
        }
    }
}

TEST_F(Broker, TheStandInRefusesWhatTheBrokerRefuses)
{
    ASSERT_TRUE(bus.StartRealtimeKit({"--max-priority", "20", "--rttime-max", "200000"}));
    struct Case { bool ownThread; std::uint32_t priority; rlim_t hard; const char* why; };
    // Each case breaks one rule and keeps the others. The first asks for 21 where 20 is the
    // maximum, with a hard limit of 100'000 that is well within the allowed 200'000.
    const Case cases[] = {
        {true, 21, 100'000, "a priority above the maximum"},
        {true, 5, kUnlimited, "no hard RLIMIT_RTTIME"},
        {true, 5, 300'000, "a hard RLIMIT_RTTIME above its maximum"},
        {false, 5, 100'000, "a thread of another process"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RUN_UNPRIVILEGED(([&] {
            const rlimit limit{c.hard, c.hard};
            ASSERT_EQ(::setrlimit(RLIMIT_RTTIME, &limit), 0);
            sd_bus* client = nullptr;
            ASSERT_GE(sd_bus_open_system(&client), 0);
            sd_bus_error error = SD_BUS_ERROR_NULL;
            // The parent's process id is also the id of its main thread, which makes it a real
            // thread that the caller does not own.
            const std::uint64_t thread = c.ownThread ? static_cast<std::uint64_t>(::gettid()) : static_cast<std::uint64_t>(::getppid());
            // The signature "tu" reads a 64-bit and then a 32-bit unsigned value from the variable
            // arguments, so the types of thread and priority must keep exactly these widths.
            EXPECT_LT(sd_bus_call_method(client, "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                         "org.freedesktop.RealtimeKit1", "MakeThreadRealtime", &error, nullptr, "tu", thread, c.priority),
                      0);
            // The error name separates a refusal from a call that failed for another reason, such
            // as no broker on the bus.
            EXPECT_TRUE(sd_bus_error_has_name(&error, SD_BUS_ERROR_ACCESS_DENIED));
            EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
            sd_bus_error_free(&error);
            sd_bus_flush_close_unref(client);
        }));
    }
}

TEST_F(Broker, PlaybackGoesOnWhateverTheBrokerAnswersAndTakesAGrant)
{
    struct Case { std::vector<std::string> standIn; bool grants; const char* why; };
    const Case cases[] = {
        {{}, true, "granted"},
        {{"--refuse", "Not in an active session"}, false, "refused"},
        {{"--silent"}, false, "never answered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.grants && !CanGrant())
            continue;
        ASSERT_TRUE(bus.StartRealtimeKit(c.standIn));
        RUN_UNPRIVILEGED(([&] {
            StepTable table(4);
            for (int s = 1; s <= 3; ++s)
                table.ByteToStep(s, s);
            // Steps advance only when the test fires this timer, so the number played does not
            // depend on the machine's speed.
            auto timer = std::make_shared<ManualStepTimer>();
            auto port = std::make_shared<RecordingPort>();
            PinnedSteps pinned(table);
            OutputThread output(OutputThread::Setup{pinned.Bytes(), port, timer->Handle(), 5ms, {}});
            // While the broker is still to answer, as much as after.
            for (int i = 0; i < 6; ++i) {
                // The count is taken before firing, so a step played at once is not missed.
                // Waiting for each step before the next fire keeps fires from piling up.
                const auto before = output.StepsPlayed();
                timer->Fire();
                ASSERT_TRUE(Eventually([&] { return output.StepsPlayed() > before; }));
            }
            // Six fires go through the three filled steps twice, so the loop is seen to wrap from
            // 3 back to 1.
            EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3}));
            const pid_t thread = OutputThreadId();
            ASSERT_NE(thread, 0);
            // The grant arrives while playback is already running, so it is waited for. Without a
            // grant the thread has to be at the ordinary policy.
            if (c.grants)
                EXPECT_TRUE(Eventually([&] { return (::sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK) == SCHED_RR; }));
            else
                EXPECT_EQ(::sched_getscheduler(thread), SCHED_OTHER);
            output.Stop();
            EXPECT_TRUE(output.WaitUntilFinished(20s));
        }));
    }
}

namespace {

// A system bus that takes the connection and then says nothing, not even to authenticate.
struct MuteBus {
    MuteBus()
    {
        char pattern[] = "/tmp/ravelon-mute-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/socket";
        // The extra byte copies the terminating zero. The path is 31 characters long, well within
        // the fixed size of sun_path, and a longer pattern above would have to stay within it too.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // Nothing ever calls accept: the kernel completes connections into the listen queue by
        // itself, so a client connects and then waits for bytes that never come. The modes set
        // after this let an unprivileged user reach the socket, since mkdtemp makes a folder for
        // its owner only.
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0)
            return;
        ::chmod(folder.c_str(), 0755);
        ::chmod(path.c_str(), 0777);
        // Set last, so an empty address means that some step of the setup failed; the test asserts
        // on that.
        addressText = "unix:path=" + path;
    }
    ~MuteBus()
    {
        ::close(listener);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    int listener = -1;
    std::string addressText;
};

// Counts the threads or descriptors of this process through /proc. For /proc/self/fd the
// iteration's own descriptor is included, the same in each count.
std::size_t EntriesIn(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

} // namespace

TEST_F(Broker, EveryWayOfNotAnsweringEndsAtTheOneDeadlineAndSaysWhatHappened)
{
    MuteBus mute;
    ASSERT_FALSE(mute.addressText.empty());
    struct Case {
        std::vector<std::string> standIn;  // empty: the mute bus instead of the private one
        RealtimeKit::Answer answer;
        const char* why;  // how the reply starts
    };
    // With --late 400 the three answers take 1200 ms together, so a timeout started afresh for
    // each call would wrongly let this case through. The last two differ from LimitTooLow in whose
    // limit is in the way: here it is the broker's own, not the one the process inherited.
    const Case cases[] = {
        {{}, RealtimeKit::Answer::TimedOut, "the system bus did not answer within 1 s"},
        {{"--silent"}, RealtimeKit::Answer::TimedOut, "rtkit did not answer within 1 s"},
        // Each answer comes within the time, all three together do not.
        {{"--late", "400"}, RealtimeKit::Answer::TimedOut, "rtkit did not answer within 1 s"},
        {{"--vanish"}, RealtimeKit::Answer::WentAway, "rtkit went away before it answered"},
        {{"--max-priority", "0"}, RealtimeKit::Answer::BrokerLimits, "rtkit allows no real-time priority (its MaxRealtimePriority is 0)"},
        {{"--rttime-max", "5000"}, RealtimeKit::Answer::BrokerLimits,
         "rtkit allows a real-time thread 5000 us of run time (its RTTimeUSecMax), below the 10000 us a step needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.standIn.empty()) {
            ASSERT_TRUE(bus.StartRealtimeKit(c.standIn));
        }
        const std::string address = c.standIn.empty() ? mute.addressText : std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        RUN_UNPRIVILEGED(([&] {
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
            const rlimit inherited{kUnlimited, kUnlimited};
            ASSERT_EQ(::setrlimit(RLIMIT_RTTIME, &inherited), 0);
            const Asked asked = AskForAThread(1s);
            EXPECT_EQ(asked.reply.answer, c.answer) << asked.reply.why;
            // A search for the text that may only match at position 0, which makes it a test for a
            // prefix.
            EXPECT_EQ(asked.reply.why.rfind(c.why, 0), 0u) << asked.reply.why;
            EXPECT_EQ(asked.policy, SCHED_OTHER);
        }));
    }
}

TEST_F(Broker, OneRequestAtATimeAndNothingLeftBehindAfterFiftyOnOff)
{
    // A silent broker keeps the first request open until its timeout of 1 s, so the other calls
    // find it still pending.
    ASSERT_TRUE(bus.StartRealtimeKit({"--log", bus.LogPath(), "--silent"}));
    RUN_UNPRIVILEGED(([&] {
        const rlimit inherited{kUnlimited, kUnlimited};
        ASSERT_EQ(::setrlimit(RLIMIT_RTTIME, &inherited), 0);
        // A sanitizer starts a thread of its own with the first thread made: made before counting.
        std::thread([] {}).join();
        const std::size_t threads = EntriesIn("/proc/self/task");
        const std::size_t descriptors = EntriesIn("/proc/self/fd");
        // Fifty ONs, as fast as a user could press: one request goes out, the rest wait for nothing.
        for (int i = 0; i < 50; ++i)
            RealtimeKit::AskInBackground(::gettid(), {}, 1s);
        EXPECT_TRUE(RealtimeKit::RequestPending());
        // A direct request meets the same rule as a background one: it is told Pending at once and
        // does not queue.
        EXPECT_EQ(RealtimeKit::MakeThreadRealtime(::gettid(), 1s).answer, RealtimeKit::Answer::Pending);
        // The pending request has to end before anything is counted, as its helper thread and bus
        // connection are still in use until then.
        ASSERT_TRUE(Eventually([] { return !RealtimeKit::RequestPending(); }));
        // The helper ends a moment after it lets go of the request. ThreadSanitizer keeps
        // a thread of its own that comes and goes as it likes: there the count says nothing.
        if (!kUnderThreadSanitizer) {
            EXPECT_TRUE(Eventually([&] { return EntriesIn("/proc/self/task") == threads; }));
        }
        EXPECT_EQ(EntriesIn("/proc/self/fd"), descriptors);
    }));
    // An upper bound: what matters is that fifty calls did not become several requests.
    EXPECT_LE(bus.Requests().size(), 1u);
}

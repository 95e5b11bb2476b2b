#pragma once
// The desktop's real-time broker, rtkit, asked over the system bus (D-Bus, through sd-bus).
// A desktop user may not set SCHED_FIFO (RLIMIT_RTPRIO is 0 on a stock system), but
// rtkit-daemon, which PipeWire and PulseAudio bring along, grants a user's thread SCHED_RR
// when the user's session may have it, within limits it states as properties.
//
// rtkit starts on demand and asks polkit, so an answer can take a while: a playing thread
// never asks itself, it hands its kernel id to AskInBackground.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class RealtimeKit {
public:
    enum class Answer {
        Granted,
        // No broker on the system bus, or no system bus.
        NotRunning,
        // The process's hard RLIMIT_RTTIME, which it cannot raise, is below what a step needs.
        LimitTooLow,
        // The broker's own limits (MaxRealtimePriority, RTTimeUSecMax) allow too little to play.
        BrokerLimits,
        // The broker said no (polkit, the thread's process).
        Refused,
        // The bus or the broker did not answer within the request's time.
        TimedOut,
        // The broker, or the bus, went away before it answered.
        WentAway,
        // A request of this process is under way already: none is started beside it.
        Pending,
    };
    struct Reply {
        Answer answer = Answer::NotRunning;
        // Why, in the words of the bus or the broker; empty when granted.
        std::string why;
        int priority = 0;  // the SCHED_RR priority granted
    };

    // Long enough for rtkit to be started and polkit to answer; a hung bus ends there.
    static constexpr std::chrono::seconds kTimeout{5};
    // The priority we ask for, as SCHED_FIFO would have it, lowered to the broker's maximum.
    static constexpr int kPriority = 10;
    // The least CPU time the thread must be allowed between two sleeps for it to be worth
    // asking: far more than a step's work, which is one byte to the device.
    static constexpr std::chrono::microseconds kLeastRunTime{10'000};

    // The RLIMIT_RTTIME to set before asking, from the one the process has and the broker's
    // RTTimeUSecMax; nothing when the process's hard limit is already too low to play.
    static std::optional<rlimit> RunTimeLimit(const rlimit& current, std::uint64_t brokerMaxMicroseconds);

    // Asks for `thread` (a kernel thread id of this process, as gettid gives) and waits at
    // most `timeout` for the answer, all told: the connection, its authentication and
    // the three calls share that one deadline, whatever the bus or the broker does.
    // One request at a time in a process: while one is under way, another is not made
    // and answers Pending.
    static Reply MakeThreadRealtime(pid_t thread, std::chrono::milliseconds timeout = kTimeout);

    // Asks for `thread` from a helper thread of its own and returns at once; nothing is
    // asked while a request is under way. `answered`, if given, is called on the helper
    // thread with the reply.
    static void AskInBackground(pid_t thread, std::function<void(const Reply&)> answered = {},
                                std::chrono::milliseconds timeout = kTimeout);
    // Whether a request of this process is under way.
    static bool RequestPending();
};

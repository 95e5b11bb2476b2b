#include "playback/ThreadPriority.h"

#include "playback/linux/RealtimeKit.h"

#include <grp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

rlim_t PriorityLimit()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? limit.rlim_cur : 0;
}

bool SetFifo(int below = 0)
{
    // Above ordinary threads and below the kernel's own interrupt threads (50).
    int priority = RealtimeKit::kPriority;
    // An unprivileged user may go as high as the limit allows.
    if (const rlim_t limit = PriorityLimit(); limit != RLIM_INFINITY && limit >= 1 && limit < static_cast<rlim_t>(priority))
        priority = static_cast<int>(limit);
    sched_param parameters{};
    parameters.sched_priority = std::max(1, priority - below);
    return ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameters) == 0;
}

// A limits entry that lets the user's own group have SCHED_FIFO, without the broker.
std::string LimitsEntryFix()
{
    const group* own = ::getgrgid(::getgid());
    const std::string name = own != nullptr ? own->gr_name : "GROUP";
    return "a limits entry: add the line \"@" + name + " - rtprio " + std::to_string(RealtimeKit::kPriority)
           + "\" to /etc/security/limits.d/ravelon.conf and log in again";
}

} // namespace

bool RequestRealTimePriority()
{
    if (SetFifo())
        return true;
    // A desktop user: the broker may grant it, later. The thread plays on meanwhile.
    RealtimeKit::AskInBackground(::gettid());
    return false;
}

bool RequestRealTimePriorityBelowOutput()
{
    if (SetFifo(1))
        return true;
    // The broker grants one priority to all; a thread may always lower its own, so once
    // granted it steps one level down.
    const pid_t thread = ::gettid();
    RealtimeKit::AskInBackground(thread, [thread](const RealtimeKit::Reply& reply) {
        if (reply.answer != RealtimeKit::Answer::Granted || reply.priority <= 1)
            return;
        sched_param parameters{};
        parameters.sched_priority = reply.priority - 1;
        ::sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &parameters);
    });
    return false;
}

RealTimeOutlook CheckRealTimePriority()
{
    RealTimeOutlook outlook;
    // The probe's scheduling ends with it; `outlook` is read only after the join.
    std::thread([&outlook] {
        if (SetFifo()) {
            outlook = {true, "SCHED_FIFO", {}};
            return;
        }
        const std::string fifo = "SCHED_FIFO is refused (RLIMIT_RTPRIO is " + std::to_string(PriorityLimit()) + ")";
        const RealtimeKit::Reply reply = RealtimeKit::MakeThreadRealtime(::gettid());
        switch (reply.answer) {
        case RealtimeKit::Answer::Granted:
            outlook = {true, "SCHED_RR from rtkit", {}};
            break;
        case RealtimeKit::Answer::NotRunning:
            outlook = {false, fifo + " and rtkit does not answer (" + reply.why + ")",
                       "install rtkit (sudo apt install rtkit) and play from a desktop session, or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::LimitTooLow:
            outlook = {false, fifo + " and rtkit cannot be asked: " + reply.why,
                       "start Ravelon from a shell without a lowered RLIMIT_RTTIME (ulimit -r), or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::BrokerLimits:
            outlook = {false, fifo + " and " + reply.why,
                       "raise rtkit's own limits (rtkit-daemon's --max-realtime-priority and --rttime-usec-max), or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::Refused:
            outlook = {false, fifo + " and rtkit refused (" + reply.why + ")",
                       "play from the active desktop session, where rtkit grants it, or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::TimedOut:
            outlook = {false, fifo + " and " + reply.why,
                       "check that the system bus and rtkit-daemon run (systemctl status dbus rtkit-daemon), or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::WentAway:
            outlook = {false, fifo + " and " + reply.why,
                       "rtkit-daemon stopped or restarted meanwhile: try again, check systemctl status rtkit-daemon, or " + LimitsEntryFix()};
            break;
        case RealtimeKit::Answer::Pending:
            outlook = {false, fifo + " and the window's own request to rtkit is still under way", "try again in a few seconds, or " + LimitsEntryFix()};
            break;
        }
    }).join();
    return outlook;
}

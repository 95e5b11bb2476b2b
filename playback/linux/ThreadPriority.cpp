#include "playback/ThreadPriority.h"

#include "playback/linux/RealtimeKit.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

bool RequestRealTimePriority()
{
    // Above ordinary threads and below the kernel's own interrupt threads (50).
    int priority = RealtimeKit::kPriority;
    // An unprivileged user may go as high as the limit allows.
    if (rlimit limit{}; ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= 1
        && limit.rlim_cur < static_cast<rlim_t>(priority))
        priority = static_cast<int>(limit.rlim_cur);
    sched_param parameters{};
    parameters.sched_priority = priority;
    if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameters) == 0)
        return true;
    // A desktop user: the broker may grant it, later. The thread plays on meanwhile.
    RealtimeKit::AskInBackground(::gettid());
    return false;
}

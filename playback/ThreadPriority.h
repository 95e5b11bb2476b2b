#pragma once
// Asks the system to run the calling thread ahead of ordinary ones, so steps stay
// on time while the rest of the desktop is busy. Linux: SCHED_FIFO at a modest
// priority, where RLIMIT_RTPRIO or the process's rights allow it; otherwise, for a
// desktop user, SCHED_RR from the desktop's real-time broker (rtkit), asked from a
// helper thread so the caller never waits on it. Windows: THREAD_PRIORITY_TIME_CRITICAL.
// A refusal is no error: the thread plays on at its ordinary priority, only with more
// jitter under load.
//
// Returns whether the system granted it at once (a broker's grant comes later).
bool RequestRealTimePriority();
// The same, one level below what the output thread asks: for a thread that feeds it (a
// song's audio thread), which must never keep a step waiting.
bool RequestRealTimePriorityBelowOutput();

#include <string>

// Whether playback will be given real-time scheduling, found out as the output thread
// asks for it, on a short-lived thread of its own: what a user reads before playing.
struct RealTimeOutlook {
    bool granted = false;
    // How it is granted ("SCHED_FIFO"), or why not.
    std::string how;
    // What the user can do about a refusal; empty when granted.
    std::string fix;
};
RealTimeOutlook CheckRealTimePriority();

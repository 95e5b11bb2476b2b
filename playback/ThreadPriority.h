#pragma once
// Asks the system to run the calling thread ahead of ordinary ones, so steps stay
// on time while the rest of the desktop is busy. Linux: SCHED_FIFO at a modest
// priority, where RLIMIT_RTPRIO or the process's rights allow it. Windows:
// THREAD_PRIORITY_TIME_CRITICAL. A refusal is no error: the thread plays on at
// its ordinary priority, only with more jitter under load.
//
// Returns whether the system granted it.
bool RequestRealTimePriority();

/*
 * Raises the calling thread's priority to one of two levels, and tries the higher one on a
 * short-lived thread, so that asking leaves the caller's own priority alone.
 */
#include "playback/ThreadPriority.h"

#include <windows.h>

#include <string>
#include <thread>

bool RequestRealTimePriority()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

bool RequestRealTimePriorityBelowOutput()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
}

RealTimeOutlook CheckRealTimePriority()
{
    bool granted = false;
    DWORD error = 0;
    // The probe's priority ends with it; what it found is read only after the join.
    std::thread([&granted, &error] {
        granted = RequestRealTimePriority();
        // The last error belongs to each thread, so it is read here, and counts only after a
        // refusal.
        error = GetLastError();
    }).join();
    if (granted)
        return {true, "THREAD_PRIORITY_TIME_CRITICAL", {}};
    return {false, "THREAD_PRIORITY_TIME_CRITICAL is refused (error " + std::to_string(error) + ")",
            "run Ravelon as a user the system lets raise thread priority"};
}

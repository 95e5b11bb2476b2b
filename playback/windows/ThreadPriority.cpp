#include "playback/ThreadPriority.h"

#include <windows.h>

bool RequestRealTimePriority()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

#include "playback/windows/ProAudioThread.h"

#include "playback/ThreadPriority.h"
#include "playback/windows/SystemLibrary.h"

#include <avrt.h>

ProAudioThread::ProAudioThread()
{
    // avrt.dll loads here, when a song first plays, never at start-up.
    if (LoadSystemLibrary(L"avrt.dll")) {
        DWORD taskIndex = 0;
        task_ = AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex);
    }
    if (task_ == nullptr)
        RequestRealTimePriorityBelowOutput();
}

ProAudioThread::~ProAudioThread()
{
    if (task_ != nullptr)
        AvRevertMmThreadCharacteristics(task_);
}

#pragma once
// The calling thread joins the system's multimedia scheduler (MMCSS) as "Pro Audio"
// while this object lives: Windows then runs it ahead of ordinary threads, as it does
// the audio engine's own, so the song's periods are written on time on a busy machine.
// Where the scheduler is missing or refuses, the thread asks for a high priority of its
// own instead (one level below the output thread's), and plays on either way.
//
// Made and destroyed on the same thread.

#include <windows.h>

class ProAudioThread {
public:
    ProAudioThread();
    ~ProAudioThread();
    ProAudioThread(const ProAudioThread&) = delete;
    ProAudioThread& operator=(const ProAudioThread&) = delete;

private:
    HANDLE task_ = nullptr;
};

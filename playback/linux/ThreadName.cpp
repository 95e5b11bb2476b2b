/*
 * Names the calling thread; Linux refuses names longer than 15 bytes.
 */
#include "playback/ThreadName.h"

#include <pthread.h>

bool NameThisThread(const char* name)
{
    return ::pthread_setname_np(::pthread_self(), name) == 0;
}

#include "playback/windows/ComOnThisThread.h"

#include <objbase.h>
#include <windows.h>

namespace {

// Set while the program starts, before main, on the thread that runs main and the window.
// (Whether a thread has windows cannot tell: Wine says yes for every thread.)
const DWORD mainThread = GetCurrentThreadId();

class ThreadCom {
public:
    ThreadCom()
    {
        const bool windowThread = GetCurrentThreadId() == mainThread;
        const HRESULT result = CoInitializeEx(nullptr, windowThread ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
        entered_ = SUCCEEDED(result);
        // Someone else entered the other kind of apartment first: COM works all the same.
        usable_ = entered_ || result == RPC_E_CHANGED_MODE;
    }
    ~ThreadCom()
    {
        if (entered_)
            CoUninitialize();
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

    bool Usable() const { return usable_; }

private:
    bool entered_ = false;
    bool usable_ = false;
};

} // namespace

bool EnterComOnThisThread()
{
    // One per thread, left when the thread ends: after every song object the thread
    // made is gone, since they live in the thread's own calls.
    thread_local const ThreadCom com;
    return com.Usable();
}

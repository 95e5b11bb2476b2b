/*
 * Passes a change of the default console output on to the waiting audio thread, and answers COM's
 * interface queries.
 */
#include "playback/windows/DefaultDeviceWatch.h"

HRESULT STDMETHODCALLTYPE DefaultDeviceWatch::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR)
{
    if (flow == eRender && role == eConsole) {
        // Set before the event, so the woken thread already finds the flag up.
        changed_.store(true, std::memory_order_release);
        SetEvent(wake_);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DefaultDeviceWatch::QueryInterface(REFIID id, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IMMNotificationClient))) {
        *object = static_cast<IMMNotificationClient*>(this);
        // By COM's rules each pointer handed out carries a reference.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

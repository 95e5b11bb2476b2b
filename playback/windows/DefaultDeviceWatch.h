#pragma once
// Notices when the user picks another default sound output (speakers to headphones, in
// the system's sound settings) while a song plays on the old one: WASAPI goes on playing
// there, and says nothing, unless the old one is also gone. The audio thread then opens
// the new default device at once, and the song goes on there from where the lights are.
//
// The system calls OnDefaultDeviceChanged on a thread of its own; all that crosses to
// the audio thread is an atomic flag, and the event the audio thread waits on, which the
// watch sets so the change is seen without waiting for the next period. The audio thread
// owns the watch, registers it while the device is open and unregisters it before it
// goes: after UnregisterEndpointNotificationCallback returns, the system calls it no more.

#include <windows.h>
#include <mmdeviceapi.h>

#include <atomic>

class DefaultDeviceWatch final : public IMMNotificationClient {
public:
    // `wake`: the event the audio thread waits on; it must outlive the watch's registration.
    explicit DefaultDeviceWatch(HANDLE wake)
        : wake_(wake)
    {
    }
    virtual ~DefaultDeviceWatch() = default;

    // Whether the default render device for the console (what every program plays on) changed.
    bool Changed() const { return changed_.load(std::memory_order_acquire); }

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override;
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

    // Owned by the audio thread, not by COM: the count is kept only as COM expects.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;

private:
    HANDLE wake_;
    std::atomic<bool> changed_{false};
    std::atomic<ULONG> references_{1};
};

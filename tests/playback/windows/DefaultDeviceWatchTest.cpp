/*
 * Calls a DefaultDeviceWatch directly with device notices and checks two results side by side: its
 * Changed flag and the event it was given. A second test registers the watch with the system's own
 * device enumerator and takes it off again, so that COM uses it too.
 */
#include "playback/windows/DefaultDeviceWatch.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

struct Notice {
    EDataFlow flow;
    ERole role;
    bool counts;
};

} // namespace

TEST(DefaultDeviceWatch, OnlyANewDefaultOutputForEveryProgramEndsTheSongsGo)
{
    // The second and third rows differ from the first in role alone, the last in flow alone, so
    // each half of the condition is tested by itself.
    const Notice notices[] = {
        {eRender, eConsole, true},
        {eRender, eMultimedia, false},
        {eRender, eCommunications, false},
        {eCapture, eConsole, false},
    };
    for (const Notice& notice : notices) {
        // Auto-reset, unsignalled and new for each notice, so no signal carries over from one row
        // to the next.
        const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(wake, nullptr);
        DefaultDeviceWatch watch(wake);
        // In the rows that do not count, this also shows that an added device alone neither sets
        // Changed nor signals the event.
        EXPECT_EQ(watch.OnDeviceAdded(L"{new}"), S_OK);
        EXPECT_EQ(watch.OnDefaultDeviceChanged(notice.flow, notice.role, L"{new}"), S_OK);
        EXPECT_EQ(watch.Changed(), notice.counts) << notice.flow << " " << notice.role;
        // The audio thread's wait ends at once for a change that counts.
        EXPECT_EQ(WaitForSingleObject(wake, 0) == WAIT_OBJECT_0, notice.counts) << notice.flow << " " << notice.role;
        CloseHandle(wake);
    }
}

TEST(DefaultDeviceWatch, TheSystemsDeviceListTakesItAndLetsItGo)
{
    // Another test of this program may have entered this thread's apartment first, as the other kind.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_TRUE(SUCCEEDED(com) || com == RPC_E_CHANGED_MODE);
    {
        IMMDeviceEnumerator* enumerator = nullptr;
        ASSERT_EQ(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&enumerator)),
                  S_OK);
        const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        DefaultDeviceWatch watch(wake);
        IUnknown* asUnknown = nullptr;
        ASSERT_EQ(watch.QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&asUnknown)), S_OK);
        EXPECT_EQ(asUnknown, static_cast<IUnknown*>(&watch));
        asUnknown->Release();
        EXPECT_EQ(enumerator->RegisterEndpointNotificationCallback(&watch), S_OK);
        EXPECT_EQ(enumerator->UnregisterEndpointNotificationCallback(&watch), S_OK);
        EXPECT_FALSE(watch.Changed());
        enumerator->Release();
        CloseHandle(wake);
    }
    // S_FALSE succeeds too and needs its CoUninitialize; RPC_E_CHANGED_MODE took nothing that
    // could be given back.
    if (SUCCEEDED(com))
        CoUninitialize();
}

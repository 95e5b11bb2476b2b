/*
 * Names a short-lived thread, reads the name back from inside it through the Windows API, then
 * checks that the calling thread still has no description.
 */
#include "playback/ThreadName.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

TEST(ThreadName, TheNameGoesToTheThreadThatAsksAndNoOther)
{
    // Looked up as the program looks up SetThreadDescription: Windows 7 has neither.
    using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto getDescription = reinterpret_cast<GetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    const auto description = [&](HANDLE thread) {
        PWSTR text = nullptr;
        std::wstring result;
        if (SUCCEEDED(getDescription(thread, &text)) && text != nullptr)
            result = text;
        // The system allocates the text and the caller frees it; LocalFree accepts null, so a
        // failed call needs no branch of its own.
        LocalFree(text);
        return result;
    };

    std::wstring named;
    bool took = false;
    std::thread([&] {
        took = NameThisThread("ravelon-output");
        // Read inside the thread, because GetCurrentThread returns a pseudo-handle that means
        // whichever thread uses it.
        if (getDescription != nullptr)
            named = description(GetCurrentThread());
    }).join();
    if (getDescription == nullptr) {
        EXPECT_FALSE(took) << "a system without thread descriptions cannot take the name";
        GTEST_SKIP() << "this Windows has no thread descriptions";
    }
    EXPECT_TRUE(took);
    EXPECT_EQ(named, L"ravelon-output");
    EXPECT_EQ(description(GetCurrentThread()), L"") << "the asking thread alone is named";
}

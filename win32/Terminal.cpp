/*
 * Writes text to the program's standard output and error, or to the console of the process that
 * started it. Out and Error get their handles from Find, which settles them on the first call and
 * keeps them from then on, and Write picks the call that suits the handle. A null handle means the
 * text is dropped.
 */
#include "win32/Terminal.h"

#include "win32/WideText.h"

#include <windows.h>

#include <mutex>

namespace {

struct Places {
    HANDLE out = nullptr;
    HANDLE error = nullptr;
};

bool Leads(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Written once, on the first call, from whichever thread makes it; read-only after.
const Places& Find()
{
    static const Places places = [] {
        Places found;
        found.out = GetStdHandle(STD_OUTPUT_HANDLE);
        found.error = GetStdHandle(STD_ERROR_HANDLE);
        if (Leads(found.out) || Leads(found.error)) {
            // One usable handle is enough to stay with the inherited ones; the other becomes null
            // and no console is attached.
            if (!Leads(found.out))
                found.out = nullptr;
            if (!Leads(found.error))
                found.error = nullptr;
            return found;
        }
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return Places{};
        // Opens the attached console by name; one handle serves both output and error.
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE)
            return Places{};
        return Places{console, console};
    }();
    return places;
}

void Write(HANDLE handle, const std::string& text)
{
    if (!handle)
        return;
    DWORD mode = 0;
    // Fails for a file or pipe, which then gets the bytes unchanged.
    if (GetConsoleMode(handle, &mode)) {
        // A console shows UTF-16 whatever its code page.
        const std::wstring wide = Widen(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

void Terminal::Attach()
{
    Find();
}

void Terminal::Out(const std::string& text)
{
    Write(Find().out, text);
}

void Terminal::Error(const std::string& text)
{
    Write(Find().error, text);
}

/*
 * Opens a serial line with 8 data bits, no parity, one stop bit and no flow control, then listens,
 * sends single bytes and counts those still waiting to go out. Open must succeed before the other
 * calls, which use its handle. A failure in Open closes the line; Listen and Send only store the
 * error.
 */
#include "playback/SerialLine.h"

#include <windows.h>

bool SerialLine::Open()
{
    // The port is opened unshared, so a handle still held from before would make the new open
    // fail.
    Close();
    // "\\.\COM10": the plain name reaches only COM1 to COM9.
    const std::string path = device_.rfind("\\\\.\\", 0) == 0 ? device_ : "\\\\.\\" + device_;
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Fail();
    // Owned from here on, so Fail() can close it when a later setting is refused.
    handle_ = SystemHandle(handle);
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(handle, &settings))
        return Fail();
    settings.BaudRate = kBaud;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fNull = FALSE;
    settings.fAbortOnError = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    // Reads return what is there at once; a write gives up after a millisecond rather than
    // wait for room, so the output thread is never held by the device.
    COMMTIMEOUTS timeouts{};
    // Reads return at once only while both total read timeouts stay at the zero set above.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = 1;
    if (!SetCommState(handle, &settings) || !SetCommTimeouts(handle, &timeouts))
        return Fail();
    return true;
}

bool SerialLine::Fail()
{
    // Taken before Close(), which could overwrite it.
    const DWORD error = GetLastError();
    error_ = static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
    Close();
    return false;
}

SerialLine::Heard SerialLine::Listen(std::chrono::milliseconds limit)
{
    const HANDLE handle = handle_.Get();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        unsigned char heard[64];
        DWORD count = 0;
        if (!ReadFile(handle, heard, sizeof heard, &count, nullptr)) {
            const DWORD error = GetLastError();
            error_ = static_cast<int>(error);
            return Heard::Failed;
        }
        if (count > 0)
            return Heard::Byte;
        // Checked after the read, so a limit of zero still reads once; with 25 ms the reads come
        // at about 0, 10, 20 and 30 ms.
        if (std::chrono::steady_clock::now() >= deadline)
            return Heard::Nothing;
        Sleep(10);
    }
}

int SerialLine::Queued()
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle_.Get(), &errors, &status))
        return -1;
    return static_cast<int>(status.cbOutQue);
}

SerialLine::Sent SerialLine::Send(std::uint8_t value)
{
    DWORD written = 0;
    // A write that times out still succeeds, with zero bytes written: that is Full, not a failure.
    if (WriteFile(handle_.Get(), &value, 1, &written, nullptr))
        return written == 1 ? Sent::Sent : Sent::Full;
    const DWORD error = GetLastError();
    error_ = static_cast<int>(error);
    return Sent::Failed;
}

#include "playback/windows/WinPortWriter.h"

#include <windows.h>

WinPortWriter::WinPortWriter(ParallelAddress port)
    : name_(port.Name())
{
}

PortState WinPortWriter::Write(std::uint8_t value)
{
    const HANDLE port = CreateFileA(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return Failed();
    DWORD written = 0;
    const bool wrote = WriteFile(port, &value, 1, &written, nullptr) && written == 1;
    const PortState state = wrote ? PortState::Written : Failed();
    CloseHandle(port);
    return state;
}

PortState WinPortWriter::Failed()
{
    // A write that returned no error yet took nothing still failed.
    const DWORD error = GetLastError();
    lastError_ = static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return PortState::Unavailable;
}

/*
 * Opens the named device afresh for each byte and closes it after, so the port is not held between
 * writes.
 */
#include "playback/WinPortWriter.h"

#include <windows.h>

WinPortWriter::WinPortWriter(std::string_view portName)
    : name_(portName)
{
}

PortState WinPortWriter::Write(std::uint8_t value)
{
    // Share mode 0 keeps other openers out meanwhile; OPEN_EXISTING never creates a file.
    const HANDLE port = CreateFileA(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return PortState::Unavailable;
    DWORD written = 0;
    WriteFile(port, &value, 1, &written, nullptr);
    CloseHandle(port);
    return PortState::Written;
}

std::shared_ptr<PortWriter> MakeSystemPortWriter(std::string_view portName)
{
    return std::make_shared<WinPortWriter>(portName);
}

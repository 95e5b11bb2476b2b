/*
 * Opens the port afresh for each byte, so nothing stays open between steps and a failed write does
 * not keep the next from trying.
 */
#include "playback/windows/WinPortWriter.h"

#include <windows.h>

WinPortWriter::WinPortWriter(ParallelAddress port)
    : name_(port.Name())
{
}

PortState WinPortWriter::Write(std::uint8_t value)
{
    const SystemHandle port = Open(name_);
    if (!port.IsOpen())
        return Failed();
    DWORD written = 0;
    const bool wrote = WriteFile(port.Get(), &value, 1, &written, nullptr) && written == 1;
    // Failed() reads the error while the port is still open, so closing cannot overwrite it.
    return wrote ? PortState::Written : Failed();
}

SystemHandle WinPortWriter::Open(const std::string& name)
{
    const HANDLE port = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null, hence the translation.
    return SystemHandle(port == INVALID_HANDLE_VALUE ? kNoHandle : port);
}

PortState WinPortWriter::Failed()
{
    // A write that returned no error yet took nothing still failed.
    const DWORD error = GetLastError();
    lastError_ = static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return PortState::Unavailable;
}

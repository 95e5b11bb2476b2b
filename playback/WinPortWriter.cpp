#include "playback/WinPortWriter.h"

#include <windows.h>

#include <string>

void WinPortWriter::Write(std::string_view portName, std::uint8_t value)
{
    const std::string name(portName);
    const HANDLE port = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(port, &value, 1, &written, nullptr);
    CloseHandle(port);
}

std::unique_ptr<PortWriter> MakeSystemPortWriter()
{
    return std::make_unique<WinPortWriter>();
}

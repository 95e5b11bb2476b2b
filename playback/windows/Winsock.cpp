#include "playback/windows/Winsock.h"

#include <winsock2.h>

#include <mutex>

void StartWinsock()
{
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data{};
        // A failure shows at the first socket call, with its own error.
        static_cast<void>(::WSAStartup(MAKEWORD(2, 2), &data));
    });
}

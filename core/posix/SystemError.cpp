#include "core/SystemError.h"

#include <cstring>

std::string SystemErrorText(int error)
{
    // strerror's buffer is shared between threads; the GNU strerror_r gives back a
    // string of its own or fills ours.
    char buffer[256];
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return ::strerror_r(error, buffer, sizeof buffer);
#else
    if (::strerror_r(error, buffer, sizeof buffer) != 0)
        return "error " + std::to_string(error);
    return buffer;
#endif
}

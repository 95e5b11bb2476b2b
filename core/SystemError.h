#pragma once
// The system's own words for an error code: errno's on POSIX systems, GetLastError()'s
// on Windows (as UTF-8, whatever the ANSI code page).

#include <string>

std::string SystemErrorText(int error);

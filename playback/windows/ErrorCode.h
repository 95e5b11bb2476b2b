#pragma once
// A Windows error as the message line gives it when it has no words for it: "0x887C0004".

#include <windows.h>

#include <cstdio>
#include <string>

inline std::string ErrorCode(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

#pragma once
// Text from the system's side of the program (error reasons, device names) for Qt: the
// system code gives UTF-8 on Windows and the locale's bytes elsewhere.

#include <QString>

#include <string>

inline QString SystemText(const std::string& text)
{
#ifdef _WIN32
    return QString::fromStdString(text);
#else
    return QString::fromLocal8Bit(text.c_str());
#endif
}

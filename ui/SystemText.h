#pragma once
// Text from the system's side of the program (error reasons, device names) for Qt: the
// system code gives UTF-8 on Windows and the locale's bytes elsewhere.

#include <QString>

#include <string>

QString SystemText(const std::string& text);

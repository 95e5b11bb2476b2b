#pragma once
// Text from the system's side of the program (error reasons, device and file names) for
// Qt: the system code gives bytes, shown as the desktop's UTF-8 with any byte that is
// not part of a character shown as "\xFF", never lost.

#include <QString>

#include <string>

QString SystemText(const std::string& text);

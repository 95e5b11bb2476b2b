#include "ui/SystemText.h"

QString SystemText(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

/*
 * Decodes the standard string's bytes as UTF-8 into a QString.
 */
#include "ui/SystemText.h"

QString SystemText(const std::string& text)
{
    return QString::fromStdString(text);
}

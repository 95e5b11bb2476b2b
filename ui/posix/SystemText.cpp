#include "ui/SystemText.h"

#include <string_view>

namespace {

// How many bytes the UTF-8 character at the start of `text` takes; 0 where no valid
// character starts there (a stray continuation byte, an overlong form, a surrogate, a
// character cut short, or a byte no UTF-8 text holds).
std::size_t CharacterLength(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString SystemText(const std::string& text)
{
    // A byte that is not part of a character shows as "\xFF" instead of U+FFFD, so a
    // name that is not UTF-8 still shows what it is, and two such names never look alike.
    QString shown;
    const std::string_view all(text);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < all.size();) {
        const std::size_t length = CharacterLength(all.substr(i));
        if (length > 0) {
            i += length;
            continue;
        }
        shown += QString::fromUtf8(all.data() + runStart, static_cast<qsizetype>(i - runStart));
        shown += QStringLiteral("\\x") + QString::number(static_cast<unsigned char>(all[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        runStart = ++i;
    }
    shown += QString::fromUtf8(all.data() + runStart, static_cast<qsizetype>(all.size() - runStart));
    return shown;
}

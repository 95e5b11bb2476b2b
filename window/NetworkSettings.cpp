#include "window/NetworkSettings.h"

#include "patterns/FileReplacement.h"
#include "patterns/SystemFiles.h"
#include "playback/NetworkOutputUrl.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr std::string_view kCidKey = "cid ";
// Far above what a user adds by hand: a file grown past it is not Ravelon's.
constexpr std::int64_t kMaxFileSize = 1 << 20;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

int ReadWhole(const std::string& name, std::string& text)
{
    SystemHandle file;
    std::int64_t size = 0;
    if (const int error = OpenPlainFileForReading(name, file, size); error != 0)
        return error;
    text.resize(static_cast<std::size_t>(std::min(size, kMaxFileSize)));
    std::size_t at = 0;
    std::size_t got = 1;
    while (at < text.size() && got != 0) {
        const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(text.data()) + at, text.size() - at);
        if (const int error = ReadSome(file.Get(), into, got); error != 0)
            return error;
        at += got;
    }
    text.resize(at);
    return 0;
}

} // namespace

Cid NewCid(std::random_device& random)
{
    Cid cid{};
    for (std::size_t i = 0; i < cid.size(); i += 4) {
        const std::uint32_t bits = random();
        for (std::size_t j = 0; j < 4; ++j)
            cid[i + j] = static_cast<std::uint8_t>(bits >> (8 * j));
    }
    cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0F) | 0x40);  // version 4: random
    cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    return cid;
}

std::string CidText(const Cid& cid)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[cid[i] >> 4];
        text += kDigits[cid[i] & 0x0F];
    }
    return text;
}

std::optional<Cid> ParseCid(std::string_view text)
{
    constexpr std::array kDashes{8u, 13u, 18u, 23u};
    if (text.size() != 36)
        return std::nullopt;
    Cid cid{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        cid[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return cid;
}

std::string FormatNetworkSettings(const NetworkSettings& settings)
{
    std::string text = std::string(kCidKey) + CidText(settings.cid) + "\n";
    for (const NetworkAddress& output : settings.outputs)
        text += NetworkOutputUrl(output) + "\n";
    return text;
}

ReadNetworkSettings ParseNetworkSettings(std::string_view text)
{
    NetworkSettings settings;
    bool hasCid = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = WithoutLineEnd(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.starts_with(kCidKey)) {
            if (const std::optional<Cid> cid = ParseCid(line.substr(kCidKey.size()))) {
                settings.cid = *cid;
                hasCid = true;
            }
        } else if (const ParsedNetworkOutput output = ParseNetworkOutput(line); output.address) {
            settings.outputs.push_back(*output.address);
        }
    }
    return ReadNetworkSettings{std::move(settings), hasCid};
}

int ReadNetworkSettingsIn(const std::string& folder, ReadNetworkSettings& read)
{
    read = {};
    Folder where;
    if (const int error = OpenFolder(folder, where); error != 0)
        return error;
    const std::string name(kNetworkSettingsFile);
    FileFacts facts;
    if (const int error = LookUp(where, name, facts); error != 0)
        return error;
    if (!facts.exists)
        return 0;
    std::string text;
    if (const int error = ReadWhole(folder + "/" + name, text); error != 0)
        return error;
    read = ParseNetworkSettings(text);
    return 0;
}

int SaveNetworkSettings(const std::string& folder, const NetworkSettings& settings)
{
    Folder where;
    if (const int error = OpenFolder(folder, where); error != 0)
        return error;
    const std::string name(kNetworkSettingsFile);
    FileFacts old;
    if (const int error = LookUp(where, name, old); error != 0)
        return error;
    FileReplacement replacement(where, name, old);
    const std::string text = FormatNetworkSettings(settings);
    if (const int error = replacement.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); error != 0)
        return error;
    return replacement.Commit();
}

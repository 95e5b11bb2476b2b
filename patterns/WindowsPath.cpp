#include "patterns/WindowsPath.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <vector>

namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kExtendedUnc = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "\\?\...", "\\.\...", "//./..." and the like: already past the old rules.
bool IsDeviceOrExtended(std::wstring_view name)
{
    return name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && (name[2] == L'?' || name[2] == L'.')
           && IsSeparator(name[3]);
}

// CON, PRN, AUX, NUL, COM1..COM9 and LPT1..LPT9, whatever the case, with or without an
// extension or trailing spaces: the old calls open the device of that name in any folder.
bool IsDosDeviceName(std::wstring_view file)
{
    std::wstring base(file.substr(0, file.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    constexpr std::array<std::wstring_view, 4> kFixed = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(kFixed.begin(), kFixed.end(), base) != kFixed.end())
        return true;
    return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'1' && base[3] <= L'9';
}

// The root that ".." never climbs above ("C:" or "\\server\share") and the rest of the path.
struct Split {
    std::wstring root;
    std::wstring_view rest;
};

// A path in backslashes into its root and the rest: "C:" (whether or not a folder end
// follows) or "\\server\share"; the root is empty for any other path.
Split SplitAbsolute(std::wstring_view path)
{
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':')
        return {std::wstring(path.substr(0, 2)), path.substr(2)};
    if (path.starts_with(L"\\\\")) {
        const std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring_view::npos || server == 2)
            return {};
        const std::size_t share = std::min(path.find(L'\\', server + 1), path.size());
        if (share == server + 1)
            return {};
        return {std::wstring(path.substr(0, share)), path.substr(share)};
    }
    return {};
}

// The process's current folder as an absolute path in backslashes, without an extended prefix.
std::wstring PlainFolder(std::wstring_view folder)
{
    std::wstring plain(folder);
    std::replace(plain.begin(), plain.end(), L'/', L'\\');
    if (plain.starts_with(kExtendedUnc))
        return L"\\\\" + plain.substr(kExtendedUnc.size());
    if (plain.starts_with(kExtended))
        return plain.substr(kExtended.size());
    return plain;
}

// Adds the folders and file of `path` to `parts` the way the old calls read them: "." is
// dropped, ".." goes back one (never above the root), a name's one trailing dot is dropped,
// and so are the trailing dots and spaces of the path's last name.
void AddParts(std::wstring_view path, std::vector<std::wstring>& parts)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        std::wstring part(path.substr(start, end - start));
        const bool last = end == path.size();
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            if (last) {
                while (!part.empty() && (part.back() == L'.' || part.back() == L' '))
                    part.pop_back();
            } else if (part.size() >= 2 && part.back() == L'.' && part[part.size() - 2] != L'.') {
                part.pop_back();
            }
            if (!part.empty())
                parts.push_back(std::move(part));
        }
        start = end + 1;
    }
}

} // namespace

std::wstring ExtendedLengthPath(std::wstring_view name, std::wstring_view currentFolder)
{
    if (name.empty() || IsDeviceOrExtended(name))
        return std::wstring(name);
    std::wstring path(name);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const std::wstring folder = PlainFolder(currentFolder);
    const Split here = SplitAbsolute(folder);

    Split split = SplitAbsolute(path);
    std::wstring base;  // the current folder's part, for names relative to it
    if (split.root.empty() && path.starts_with(L"\\\\"))
        return std::wstring(name);  // "\\server" without a share: nothing to extend
    if (split.root.empty()) {
        split.root = here.root;
        if (!path.starts_with(L"\\"))
            base = here.rest;  // relative to the current folder
        split.rest = path;
    } else if (split.root.size() == 2 && !split.rest.starts_with(L"\\")) {
        // "D:song.r": relative to the current folder when that is on the same drive.
        if (!here.root.empty() && std::towupper(here.root[0]) == std::towupper(split.root[0]) && here.root.size() == 2)
            base = here.rest;
    }
    if (split.root.empty())
        return std::wstring(name);  // no absolute current folder to complete it from

    std::vector<std::wstring> parts;
    AddParts(base, parts);
    AddParts(split.rest, parts);
    if (!parts.empty() && IsDosDeviceName(parts.back()))
        return std::wstring(name);

    std::wstring full = split.root;
    for (const auto& part : parts)
        full += L"\\" + part;
    if (parts.empty())
        full += L"\\";
    if (full.size() < kLegacyPathLimit)
        return std::wstring(name);
    if (full.starts_with(L"\\\\"))
        return std::wstring(kExtendedUnc) + full.substr(2);
    return std::wstring(kExtended) + full;
}

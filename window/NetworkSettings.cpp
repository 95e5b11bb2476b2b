/*
 * Reads, changes and rewrites the text file that holds the sender's CID and its network outputs.
 * UpdateNetworkSettingsIn is the path for a window's changes: it takes the lock, reads and parses
 * the file, applies the changes to a copy of the outputs and, if something is to be written,
 * formats and replaces the file. System errors come back as non-zero codes, whereas a file that
 * must not be rewritten comes back as a Refusal beside a 0. SaveNetworkSettings takes no lock
 * itself, so the read and the save belong together under the caller's.
 */
#include "window/NetworkSettings.h"

#include "patterns/FileLock.h"
#include "patterns/FileReplacement.h"
#include "patterns/PatternFileName.h"
#include "patterns/SystemFiles.h"
#include "patterns/WholeFile.h"
#include "playback/NetworkOutputUrl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <vector>

namespace {

constexpr std::string_view kCidKey = "cid ";
// Another window saves in milliseconds: one that holds the lock this long is stuck.
constexpr std::chrono::seconds kLockBound{5};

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

// Lets a file with "\r\n" line ends, or with spaces after an item, parse like a plain one.
std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

} // namespace

void ApplyNetworkOutputChanges(std::vector<NetworkAddress>& outputs, const std::vector<NetworkOutputChange>& changes)
{
    // A change whose effect is already there is skipped, so another window having made it first
    // does no harm. From [A], the changes add A, add B, remove A give [B].
    for (const NetworkOutputChange& change : changes) {
        const auto found = std::find(outputs.begin(), outputs.end(), change.output);
        if (change.kind == NetworkOutputChange::Kind::Add && found == outputs.end())
            outputs.push_back(change.output);
        else if (change.kind == NetworkOutputChange::Kind::Remove && found != outputs.end())
            outputs.erase(found);
    }
}

Cid NewCid(std::random_device& random)
{
    Cid cid{};
    // One 32-bit draw fills four bytes, lowest first, so the size of a Cid must be a multiple of
    // four.
    for (std::size_t i = 0; i < cid.size(); i += 4) {
        const std::uint32_t bits = random();
        for (std::size_t j = 0; j < 4; ++j)
            cid[i + j] = static_cast<std::uint8_t>(bits >> (8 * j));
    }
    // These two lines must follow the filling, which would overwrite the marks. They replace six
    // bits and leave the rest random: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF below.
    cid[6] = static_cast<std::uint8_t>((cid[6] & 0x0F) | 0x40);  // version 4: random
    cid[8] = static_cast<std::uint8_t>((cid[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    return cid;
}

std::string CidText(const Cid& cid)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at characters 8, 13, 18 and 23, where ParseCid
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[cid[i] >> 4];
        text += kDigits[cid[i] & 0x0F];
    }
    return text;
}

// Accepts just the dashed form of 36 characters, with hex digits in either case; CidText writes
// them back in lower case.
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
        // Reading i + 1 stays in bounds: with length 36 and the dashes where they must be, pairs
        // start at 0 to 6, 9, 11, 14, 16, 19, 21 and 24 to 34. No pair spans a dash, and exactly
        // 16 bytes are filled.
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
    // Lines that were not understood go behind the outputs, wherever they stood before, but keep
    // their order among themselves.
    for (const std::string& line : settings.otherLines)
        text += line + "\n";
    return text;
}

ReadNetworkSettings ParseNetworkSettings(std::string_view text)
{
    ReadNetworkSettings read;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        const std::string_view line = WithoutLineEnd(raw);
        // A last line without its line end may have been cut short: read, it could name
        // another level or universe than was written.
        const bool whole = end != std::string_view::npos;
        text = whole ? text.substr(end + 1) : std::string_view{};
        if (line.starts_with(kCidKey)) {
            const std::optional<Cid> cid = whole ? ParseCid(line.substr(kCidKey.size())) : std::nullopt;
            // A second CID refuses the file just as an unreadable or cut one does, since choosing
            // between two could change the sender's identity. Parsing goes on, but the refusal
            // stays set.
            if (!cid || read.hasCid) {
                read.refusal = ReadNetworkSettings::Refusal::CidUnreadable;
                continue;
            }
            read.settings.cid = *cid;
            read.hasCid = true;
        } else if (const ParsedNetworkOutput output = ParseNetworkOutput(line); whole && output.address) {
            read.settings.outputs.push_back(*output.address);
        } else if (!line.empty()) {
            // The raw line is kept, with its trailing spaces or '\r', so that it is written back
            // unchanged; blank lines are dropped. An output on an unfinished last line ends up
            // here too.
            read.settings.otherLines.emplace_back(raw);
        }
    }
    return read;
}

std::string WhyLeftAlone(ReadNetworkSettings::Refusal refusal)
{
    const std::string file(kNetworkSettingsFile);
    switch (refusal) {
    case ReadNetworkSettings::Refusal::None:
        break;
    case ReadNetworkSettings::Refusal::TooLarge:
        return file + " is larger than any list of outputs (" + std::to_string(kMaxNetworkSettingsSize / 1024) +
               " KiB at most) and is left as it is";
    case ReadNetworkSettings::Refusal::CidUnreadable:
        return "the installation's identifier in " + file + " cannot be read, and the file is left as it is";
    }
    return {};
}

int ReadNetworkSettingsIn(const std::string& folder, ReadNetworkSettings& read)
{
    // Cleared first, so that an early return, for an error or a missing file, leaves no settings
    // from an earlier read.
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
    bool tooLarge = false;
    if (const int error = ReadWholeFile(folder + "/" + name, kMaxNetworkSettingsSize, text, tooLarge); error != 0)
        return error;
    if (tooLarge) {
        read.refusal = ReadNetworkSettings::Refusal::TooLarge;
        return 0;
    }
    read = ParseNetworkSettings(text);
    return 0;
}

int SaveNetworkSettings(const std::string& folder, const NetworkSettings& settings)
{
    // Through any link, as a plain write would go: a settings file kept elsewhere and
    // linked here stays where it is, and its link stays a link.
    std::string target;
    if (const int error = FindSaveTarget(folder + "/" + std::string(kNetworkSettingsFile), target); error != 0)
        return error;
    // A link may lead to another folder, so the folder and name used from here on are those of the
    // target, not of `folder`.
    const std::size_t nameStart = FileNameStart(target);
    const std::string name = target.substr(nameStart);
    Folder where;
    if (const int error = OpenFolder(target.substr(0, nameStart), where); error != 0)
        return error;
    FileFacts old;
    if (const int error = LookUp(where, name, old); error != 0)
        return error;
    FileReplacement replacement(where, name, old);
    const std::string text = FormatNetworkSettings(settings);
    // A failed write returns before Commit, so incomplete text does not take the old file's place.
    if (const int error = replacement.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); error != 0)
        return error;
    return replacement.Commit();
}

int UpdateNetworkSettingsIn(const std::string& folder, const std::vector<NetworkOutputChange>& changes,
                            const std::optional<Cid>& cidIfNone, ReadNetworkSettings& after)
{
    // Taken before the read and kept in scope until the return. Otherwise two windows could both
    // read [A], then write [A, B] and [A, C], and the later save would lose B.
    FileLock lock;
    if (const int error = lock.Take(folder + "/" + std::string(kNetworkSettingsLock), kLockBound); error != 0)
        return error;
    if (const int error = ReadNetworkSettingsIn(folder, after); error != 0)
        return error;
    // The 0 says only that the system reported no error; a caller has to look at after.refusal to
    // learn that its changes were not applied.
    if (after.refusal != ReadNetworkSettings::Refusal::None)
        return 0;
    // Worked on as a copy, so that `after` still shows what was read if the save fails.
    std::vector<NetworkAddress> outputs = after.settings.outputs;
    ApplyNetworkOutputChanges(outputs, changes);
    // A file is never written without a CID: one is given with every change.
    const bool givesCid = !after.hasCid && cidIfNone;
    // With a CID in the file, it is written only if the outputs differ. Without one, a given
    // cidIfNone causes a write even when no output changed; if none is given, nothing is written
    // and `after` comes back without the changes. A CID already in the file wins over cidIfNone.
    if ((outputs == after.settings.outputs || !(after.hasCid || givesCid)) && !givesCid)
        return 0;
    NetworkSettings settings = after.settings;
    settings.outputs = std::move(outputs);
    if (givesCid)
        settings.cid = *cidIfNone;
    if (const int error = SaveNetworkSettings(folder, settings); error != 0)
        return error;
    after.settings = std::move(settings);
    after.hasCid = after.hasCid || givesCid;
    return 0;
}

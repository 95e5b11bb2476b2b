/*
 * Reads and writes show files, which are lines of "key = value" text, and converts between the
 * file names in them and paths on disk. ReadShowFile loads the text and ParseShow turns it into
 * entries, which hold both the values and the lines as they were read. SaveShowFile passes the
 * entries to FormatShow, which walks those lines again and puts the current values in, so comments
 * and unknown keys survive a load and save. Both directions use SettingOn and KnownKey to decide
 * which lines carry a value.
 */
#include "patterns/ShowFile.h"

#include "core/SongOffset.h"
#include "core/WholeNumber.h"
#include "patterns/SystemFiles.h"
#include "patterns/SystemPath.h"
#include "patterns/WholeFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNewShowComment = "# A Ravelon show: a pattern and the song it plays with";

enum class Key { Pattern, Music, Interval, Offset };
// The order here is the order in which FormatShow appends keys the file did not have. The
// enumerators must run from 0 without gaps and each have an entry, because their values index
// arrays of this table's size.
constexpr std::array<std::pair<std::string_view, Key>, 4> kKeys{{
    {"pattern", Key::Pattern},
    {"music", Key::Music},
    {"interval", Key::Interval},
    {"offset", Key::Offset},
}};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A line that sets a key: its key and value, trimmed. Comments, blank lines and lines
// without "=" set none.
struct Setting {
    std::string_view key;
    std::string_view value;
};
// The first "=" splits the line, so "music = a=b.ogg" gives the value "a=b.ogg". A "#" starts a
// comment only at the front; later in the line it is part of the key or value. The result's views
// point into `line` and must not outlive it.
std::optional<Setting> SettingOn(std::string_view line)
{
    const std::string_view text = Trimmed(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || text.front() == '#' || equals == std::string_view::npos)
        return std::nullopt;
    return Setting{Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1))};
}

// The match is exact, case included: "Pattern" is an unknown key, whose line is kept but sets
// nothing.
std::optional<Key> KnownKey(std::string_view key)
{
    for (const auto& [name, known] : kKeys) {
        if (name == key)
            return known;
    }
    return std::nullopt;
}

// The search result is used without a test for the end, so a Key missing from kKeys would be
// undefined behaviour here.
std::string_view NameOf(Key key)
{
    return std::find_if(kKeys.begin(), kKeys.end(), [key](const auto& entry) { return entry.second == key; })->first;
}

// Decodes each character to check its value as well as its shape. C3 A9 passes: 0xC3 & 0x1F is 3,
// and (3 << 6) | 0x29 is 0xE9, above the least value 0x80 for two bytes. E0 80 80 has the right
// shape but decodes to 0, below 0x800, and fails.
bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to length - 1 bytes past the lead; a character
        // cut off by the end of the text is refused here.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and points past Unicode's end are no UTF-8.
        const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string LineProblem(std::size_t number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

// Reads one known key's value into the entries; the problem, or "".
std::string TakeValue(Key key, std::string_view value, ShowEntries& entries)
{
    // An empty music value is accepted and means no music, while an empty pattern is a problem.
    // The number cases store the result first, so a refused value leaves the entry unset.
    switch (key) {
    case Key::Pattern:
        if (value.empty())
            return "the pattern's file name is missing";
        entries.pattern = value;
        return {};
    case Key::Music:
        entries.music = value;
        return {};
    case Key::Interval:
        entries.interval = ReadWholeNumber(value, kShowIntervalRange.least, kShowIntervalRange.most);
        if (!entries.interval)
            return "the interval is a whole number of milliseconds from " + std::to_string(kShowIntervalRange.least) + " to " +
                   std::to_string(kShowIntervalRange.most) + ", not '" + std::string(value) + "'";
        return {};
    case Key::Offset:
        entries.offset = ReadWholeNumber(value, -kLargestSongOffset, kLargestSongOffset);
        if (!entries.offset)
            return "the offset is a whole number of milliseconds, negative or not, not '" + std::string(value) + "'";
        return {};
    }
    return {};
}

// The key's line as the entries have it now; nothing where the entries leave it out.
std::optional<std::string> LineFor(Key key, const ShowEntries& entries)
{
    const auto line = [key](std::string_view value) { return std::string(NameOf(key)) + " = " + std::string(value); };
    switch (key) {
    case Key::Pattern:
        return line(entries.pattern);
    case Key::Music:
        // No music and an empty name are the same thing to the entries, so a "music =" line read
        // from a file is dropped at the next save.
        return entries.music.empty() ? std::nullopt : std::optional(line(entries.music));
    case Key::Interval:
        return entries.interval ? std::optional(line(std::to_string(*entries.interval))) : std::nullopt;
    case Key::Offset:
        return entries.offset ? std::optional(line(std::to_string(*entries.offset))) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Only the name's characters are lowered, so kShowExtension itself must be in lower case for a
// match.
bool IsShowFileName(std::string_view name)
{
    if (name.size() < kShowExtension.size())
        return false;
    const std::string_view end = name.substr(name.size() - kShowExtension.size());
    return std::equal(end.begin(), end.end(), kShowExtension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// Only ".r" or ".R" is taken off: "song.r" gives "song" plus the show extension, while "song.txt"
// keeps its ".txt" in front of it. Any folder in the name stays, so the show lands beside the
// pattern.
std::string ShowNameBeside(std::string_view patternFileName)
{
    std::string_view stem = patternFileName;
    if (stem.size() >= 2 && stem[stem.size() - 2] == '.' && (stem.back() == 'r' || stem.back() == 'R'))
        stem.remove_suffix(2);
    return std::string(stem) + std::string(kShowExtension);
}

ParsedShow ParseShow(std::string_view text)
{
    ParsedShow parsed;
    // Left in place, the mark would become part of the first line's key and hide it. As it is
    // removed before the lines are stored, a save does not write it back.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    if (!IsValidUtf8(text)) {
        parsed.problem = "it is not UTF-8 text";
        return parsed;
    }
    std::array<bool, kKeys.size()> seen{};
    // Each pass takes one line off the front, and `number` counts from 1 for the messages. Text
    // ending in a line end yields no extra empty line: "a\n" is one line, as "a" is.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Lines are stored without the carriage return, so a file with CRLF line ends is saved
        // with plain "\n".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Stored before the line is judged, so that comments, blank lines and unknown keys are
        // kept for FormatShow as well.
        parsed.entries.lines.emplace_back(line);
        const std::optional<Setting> setting = SettingOn(line);
        const std::optional<Key> key = setting ? KnownKey(setting->key) : std::nullopt;
        if (!key)
            continue;
        // The exchange marks the key and tells whether it was marked before. Refusing a repeat
        // means neither of two values has to win silently.
        if (std::exchange(seen[static_cast<std::size_t>(*key)], true)) {
            std::string twice(1, '\'');
            twice.append(setting->key).append("' is given a second time");
            parsed.problem = LineProblem(number, twice);
            return parsed;
        }
        if (std::string problem = TakeValue(*key, setting->value, parsed.entries); !problem.empty()) {
            parsed.problem = LineProblem(number, problem);
            return parsed;
        }
    }
    // Reached when no line set the pattern, as with an empty file; a line with an empty value was
    // already refused by TakeValue.
    if (parsed.entries.pattern.empty())
        parsed.problem = "it names no pattern (a line 'pattern = NAME.r')";
    return parsed;
}

// With the lines "# mine" and "offset = 5", the pattern "a.r" and the offset now 10, the result is
// "# mine", "offset = 10", "pattern = a.r": the known line is rewritten in its place, and the
// missing key follows at the end.
std::string FormatShow(const ShowEntries& entries)
{
    std::string text;
    const auto add = [&text](std::string_view line) {
        text += line;
        text += '\n';
    };
    // Entries that came from no file have no lines; a file that was read keeps its own comments
    // and gains none.
    if (entries.lines.empty())
        add(kNewShowComment);
    std::array<bool, kKeys.size()> written{};
    for (const std::string& line : entries.lines) {
        const std::optional<Setting> setting = SettingOn(line);
        const std::optional<Key> key = setting ? KnownKey(setting->key) : std::nullopt;
        if (!key) {
            add(line);
            continue;
        }
        // Once, where the file had it; a key the entries no longer have goes.
        if (!std::exchange(written[static_cast<std::size_t>(*key)], true)) {
            if (const std::optional<std::string> now = LineFor(*key, entries))
                add(*now);
        }
    }
    // A key whose line was met above counts as written even if its value is gone, so it is not
    // added again here.
    for (const auto& [name, key] : kKeys) {
        if (!written[static_cast<std::size_t>(key)]) {
            if (const std::optional<std::string> now = LineFor(key, entries))
                add(*now);
        }
    }
    return text;
}

// A relative value is taken from the show's folder, not the working directory: for a show in
// "/sets", "../songs/a.ogg" becomes "/songs/a.ogg". The ".." is resolved in the text alone,
// without looking at links on disk. The char8_t view makes the path read the bytes as UTF-8
// whatever the system's narrow encoding is.
std::string ShowPathFromValue(const std::string& showFile, std::string_view value)
{
    const std::filesystem::path named(std::u8string_view(reinterpret_cast<const char8_t*>(value.data()), value.size()));
    if (named.is_absolute())
        return std::string(value);
    return SystemName((AbsolutePath(showFile).parent_path() / named).lexically_normal());
}

std::optional<std::string> ShowValueForPath(const std::string& showFile, const std::string& path)
{
    // A show line cannot carry these names back: a line end would split the value, blanks at
    // either end would be trimmed off, an empty value names nothing, and ParseShow refuses text
    // that is not UTF-8.
    if (!IsValidUtf8(path) || path.find_first_of("\r\n") != std::string::npos || path.empty() || IsBlank(path.front())
        || IsBlank(path.back()))
        return std::nullopt;
    const std::filesystem::path absolute = AbsolutePath(path);
    const std::filesystem::path relative = absolute.lexically_relative(AbsolutePath(showFile).parent_path());
    // For a show in "/sets", "/sets/a/b.r" becomes "a/b.r", so the folder can be moved as a whole.
    // "/songs/c.r" would start with ".." and is written as an absolute path instead. The relative
    // path is empty where none can be formed, as between two Windows drives.
    const bool below = !relative.empty() && *relative.begin() != ".." && relative != ".";
    if (!below)
        return SystemName(absolute);
    // The generic form has "/" between folders on Windows too, so the value reads the same on
    // other systems.
    const std::u8string generic = relative.generic_u8string();
    return std::string(generic.begin(), generic.end());
}

// The entries are filled in only with the status Read. For NotAShow the reason is ParseShow's own
// message; for a file that could not be read it is the system's.
ReadShow ReadShowFile(const std::string& fileName)
{
    ReadShow read;
    std::string text;
    bool tooLarge = false;
    if (const int error = ReadWholeFile(fileName, kMaxShowFileSize, text, tooLarge); error != 0) {
        read.status = error == NotPlainFileError() ? ReadShow::Status::NotPlainFile : ReadShow::Status::NotOpened;
        read.reason = ErrorText(error);
        return read;
    }
    if (tooLarge) {
        read.status = ReadShow::Status::TooLarge;
        return read;
    }
    ParsedShow parsed = ParseShow(text);
    if (!parsed.problem.empty()) {
        read.status = ReadShow::Status::NotAShow;
        read.reason = std::move(parsed.problem);
        return read;
    }
    read.status = ReadShow::Status::Read;
    read.entries = std::move(parsed.entries);
    return read;
}

SaveResult SaveShowFile(const ShowEntries& entries, const std::string& fileName)
{
    const std::string text = FormatShow(entries);
    // The text is complete before the save begins and goes out in one call, so there is no point
    // at which to stop and the second argument is not used. The sink's error code is passed on as
    // the writer's result.
    return SaveSafely(fileName, [&text](const SaveSink& sink, bool) {
        return sink(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    });
}

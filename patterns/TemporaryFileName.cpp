/*
 * Writes a process's identity into a file name and reads it back, so that a later process can
 * judge whether the writer is gone. StampedName reduces each text field to characters that cannot
 * be mistaken for the separators, and WriterOfStampedName relies on that to split the name again.
 * IsLeftOver compares such a parsed stamp with the running process's own raw one, so it puts its
 * own fields through the same reduction first.
 */
#include "patterns/TemporaryFileName.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr std::string_view kPrefix = ".ravelon-";
constexpr std::string_view kSuffix = ".tmp";
// Host names are at most 64 bytes on POSIX systems and 63 in the DNS.
constexpr std::size_t kHostKept = 64;

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Host names keep letters, digits, dots and dashes; anything else a file name might
// not take becomes "_", so the same host always gives the same name.
std::string HostPart(std::string_view host)
{
    std::string kept(host.substr(0, kHostKept));
    for (char& c : kept) {
        if (!IsNameCharacter(c) && c != '.' && c != '-')
            c = '_';
    }
    return kept.empty() ? std::string("_") : kept;
}

// Dropping dashes and dots here keeps a field from being split in two when the name is read:
// "ab-12" is written as "ab12".
std::string Token(std::string_view text)
{
    std::string kept(text);
    std::erase_if(kept, [](char c) { return !IsNameCharacter(c); });
    return kept;
}

bool IsToken(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// The whole text must be digits that fit 64 bits: "", "-1", "12x" and an overflowing number all
// give nothing.
std::optional<std::uint64_t> Number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept, so "a--b" gives "a", "" and "b": an empty boot or space still holds its
// place among the fields.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::string TemporaryFileName(const ProcessStamp& writer, unsigned serial)
{
    return StampedName(kPrefix, writer, serial, kSuffix);
}

std::optional<ProcessStamp> WriterOfTemporaryFile(std::string_view name)
{
    return WriterOfStampedName(name, kPrefix, kSuffix);
}

std::string StampedName(std::string_view prefix, const ProcessStamp& writer, unsigned serial, std::string_view suffix)
{
    return std::string(prefix) + Token(writer.machine) + "-" + Token(writer.boot) + "-" + Token(writer.space) + "-" + std::to_string(writer.pid) + "-" + std::to_string(writer.start) + "-" +
        std::to_string(serial) + "." + HostPart(writer.host) + std::string(suffix);
}

std::optional<ProcessStamp> WriterOfStampedName(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    // The length check keeps prefix and suffix from overlapping, which would make the removals
    // below run past the name's end.
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    // The first dot ends the fields, as none of them can hold one; later dots belong to the host.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return std::nullopt;
    const std::vector<std::string_view> fields = Split(name.substr(0, dot), '-');
    if (fields.size() != 6 || !IsToken(fields[0]) || !IsToken(fields[1]) || !IsToken(fields[2]))
        return std::nullopt;
    const auto pid = Number(fields[3]);
    const auto start = Number(fields[4]);
    if (!pid || !start || !Number(fields[5]))
        return std::nullopt;
    // ProcessStamp declares machine last, though the name puts it first, hence fields[0] at the
    // end.
    return ProcessStamp{std::string(name.substr(dot + 1)), std::string(fields[1]), std::string(fields[2]), *pid, *start, std::string(fields[0])};
}

bool IsLeftOver(const ProcessStamp& writer, const ProcessStamp& self, const std::function<bool(const ProcessStamp&)>& isRunning)
{
    // Names record the host as TemporaryFileName writes it.
    if (writer.host != HostPart(self.host))
        return false;
    // An empty id proves nothing, so two empty boot ids do not count as the same run.
    const bool sameBoot = !self.boot.empty() && writer.boot == Token(self.boot);
    const bool sameMachine = sameBoot || (!self.machine.empty() && writer.machine == Token(self.machine));
    if (!sameMachine)
        return false;
    // With differing boot ids, only matching machine ids lead here. Both boot ids must be known to
    // prove an earlier run.
    if (writer.boot != Token(self.boot))
        return !writer.boot.empty() && !self.boot.empty();
    if (writer.space != Token(self.space))
        return false;
    return !isRunning(writer);
}

/*
 * Describes the form for attaching a song and turns what was typed in it into a song, into no
 * song, or into a sentence saying what is wrong. The form's check calls the same MusicFromForm
 * that reads the values, so a value the check accepts is judged by identical rules when it is read
 * again, unless the file system changed in between. Values travel as plain strings in field order,
 * which ties the two functions together.
 */
#include "window/MusicForm.h"

#include "core/SongOffset.h"
#include "core/WholeNumber.h"
#include "patterns/SystemPath.h"
#include "playback/SongReader.h"

#include <filesystem>
#include <system_error>

namespace {

// Positions in the values, which must match the order of form.fields in MusicForm; kFieldCount
// stays last so that the size test in MusicFromForm follows when a field is added.
enum FieldIndex : std::size_t { kFile, kOffset, kFieldCount };

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // For "  a b " the first character kept is at 2 and the last at 4, so 4 + 1 - 2 = 3 characters
    // remain: "a b". Tabs are not trimmed.
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string OffsetProblem(const std::string& typed)
{
    return "The offset must be a whole number of milliseconds from " + std::to_string(-kLargestSongOffset) + " to "
         + std::to_string(kLargestSongOffset) + " (negative: step 1 starts before the song), not \"" + typed + "\".";
}

} // namespace

std::vector<FileFilter> SongFileFilters()
{
    std::vector<FileFilter> filters;
    FileFilter songs{"Songs", {}};
    for (const SongFormat& format : SongFormats()) {
        for (const std::string_view extension : format.extensions)
            songs.patterns.push_back("*." + std::string(extension));
    }
    if (!songs.patterns.empty())
        filters.push_back(std::move(songs));
    filters.push_back({"All files", {"*"}});
    return filters;
}

std::string SongFormatsNote(std::span<const SongFormat> formats)
{
    if (formats.empty())
        return "Songs do not play on this system yet.";
    std::string note = "Songs this system plays: ";
    // The first name is tested before the last, so a single name gets no "and"; three read "A, B
    // and C".
    for (std::size_t i = 0; i < formats.size(); ++i)
        note += (i == 0 ? "" : i + 1 == formats.size() ? " and " : ", ") + std::string(formats[i].name);
    return note + ".";
}

Form MusicForm(const std::optional<Player::Song>& attached)
{
    Form form;
    form.title = kMusicFormTitle;
    FormField file{FormField::Kind::File, "Song", attached ? attached->fileName : std::string(), {}};
    file.filters = SongFileFilters();
    form.fields = {
        std::move(file),
        {FormField::Kind::Number, "Step 1 starts at (ms, may be negative)", attached ? std::to_string(attached->offset.count()) : "0", {}},
    };
    form.action = kNoMusic;
    form.actionCloses = true;
    form.note = SongFormatsNote(SongFormats());
    form.check = [](const Form::Values& values, Form::Press press) -> std::string {
        // No music asks nothing of the fields.
        if (press == Form::Press::Action)
            return {};
        return MusicFromForm(values).problem;
    };
    return form;
}

MusicChoice MusicFromForm(const Form::Values& values)
{
    if (values.size() != kFieldCount)
        return {std::nullopt, "The form is incomplete."};
    const std::string file = Trimmed(values[kFile]);
    const std::string offsetText = Trimmed(values[kOffset]);
    // A blank offset counts as 0. It is read before the file's line is looked at, so a bad offset
    // is reported even when no song is named.
    const std::optional<int> offset = offsetText.empty() ? 0 : ReadWholeNumber(offsetText, -kLargestSongOffset, kLargestSongOffset);
    if (!offset)
        return {std::nullopt, OffsetProblem(values[kOffset])};
    if (file.empty())
        return {};
    const std::filesystem::path path = AbsolutePath(file);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before `error`, because a missing file can set `error` as well and would then get the
    // general message below.
    if (status.type() == std::filesystem::file_type::not_found)
        return {std::nullopt, "There is no file of that name: choose the song with Browse\u2026"};
    if (error)
        return {std::nullopt, "The song's file cannot be reached: " + error.message() + "."};
    if (std::filesystem::is_directory(status))
        return {std::nullopt, "That is a folder: choose a song's file in it."};
    return {Player::Song{SystemName(path), std::chrono::milliseconds(*offset)}, {}};
}

#pragma once
// The Music button's form, as the window model describes and checks it: the song's file,
// where step 1 starts in the song (in ms, negative when the steps start before it), and
// "No music", which takes the song away.

#include "playback/Player.h"
#include "playback/SongReader.h"
#include "window/WindowView.h"

#include <optional>
#include <span>
#include <string>

inline constexpr const char* kMusicFormTitle = "Music";
inline constexpr const char* kNoMusic = "No music";

// The form with the song attached now, or empty fields.
Form MusicForm(const std::optional<Player::Song>& attached);

// What the form's values ask for: a song, or none (an empty file's line), or what is
// wrong with them. The file's name becomes absolute, so the song stays the same file
// whatever folder the program is in later.
struct MusicChoice {
    std::optional<Player::Song> song;
    std::string problem;  // "" when the values are good
};
MusicChoice MusicFromForm(const Form::Values& values);

// The kinds of file the song's dialog offers: the songs this system decodes (none where
// songs do not play yet), then every file.
std::vector<FileFilter> SongFileFilters();

// The form's note: the kinds of song `formats` names, those this system plays, which
// differ between systems and, on Windows, between its editions.
std::string SongFormatsNote(std::span<const SongFormat> formats);

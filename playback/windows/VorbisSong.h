#pragma once
// Ogg Vorbis songs, which Windows' own decoders do not read, decoded by stb_vorbis from
// the open file a page at a time: an hour of song is never held whole, neither decoded
// nor as the file's bytes.

#include "playback/SongReader.h"

#include <cstdio>

// Takes `file` (open for reading, at its start) and closes it in every case.
OpenedSong OpenVorbisSong(std::FILE* file);

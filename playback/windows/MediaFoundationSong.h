#pragma once
// Songs decoded by Windows' Media Foundation: WAV, MP3, AAC/M4A, and FLAC where Windows
// has a decoder for it. Its source reader decodes to 16-bit PCM at the file's own rate
// and channels, one compressed frame at a time, so only a frame's samples are held.

#include "playback/SongReader.h"

#include <string>

struct IMFSourceReader;

// `fileName` is the file's whole path. Opened on the thread that will read it.
OpenedSong OpenMediaFoundationSong(const std::wstring& fileName);
// The song `reader` decodes, as OpenMediaFoundationSong reads it once it has the file's
// reader (tests give one of their own); the song holds a reference to it.
OpenedSong SongFromSourceReader(IMFSourceReader& reader);

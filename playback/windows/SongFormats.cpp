// The kinds of song file Windows decodes: none yet, so the song dialog offers all files.
#include "playback/SongReader.h"

std::span<const SongFormat> SongFormats()
{
    return {};
}

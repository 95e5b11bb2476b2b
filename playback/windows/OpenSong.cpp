// Windows decodes no song yet: a song loads as a missing one does, and says why.
#include "playback/SongReader.h"

OpenedSong OpenSong(const std::string&)
{
    return {nullptr, "songs cannot be decoded on this system yet"};
}

// Songs on Windows: Ogg Vorbis through stb_vorbis, every other kind through Windows'
// own decoders (Media Foundation). The file's first bytes choose, not its name.
#include "playback/SongReader.h"
#include "playback/windows/MediaFoundationSong.h"
#include "playback/windows/VorbisSong.h"
#include "playback/windows/WideFileName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

std::string OpenProblem(int error)
{
    switch (error) {
    case ENOENT:
        return "the file does not exist";
    case EACCES:
        return "the file may not be read";
    default:
        return std::strerror(error);
    }
}

} // namespace

OpenedSong OpenSong(const std::string& fileName)
{
    const std::optional<std::wstring> name = WideFileName(fileName);
    if (!name)
        return {nullptr, "the file's name is not valid UTF-8"};
    std::FILE* file = _wfopen(name->c_str(), L"rb");
    if (file == nullptr)
        return {nullptr, OpenProblem(errno)};
    // Every Ogg file starts with the page mark "OggS".
    char start[4] = {};
    const bool ogg = std::fread(start, 1, sizeof start, file) == sizeof start && std::memcmp(start, "OggS", 4) == 0;
    if (ogg && std::fseek(file, 0, SEEK_SET) == 0)
        return OpenVorbisSong(file);
    std::fclose(file);
    return OpenMediaFoundationSong(*name);
}

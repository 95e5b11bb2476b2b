// The kinds of song file Windows plays here, worked out once, the first time they are
// asked for (when the song's form first opens): Windows' own decoders load then, not
// when the program starts.
#include "playback/SongReader.h"
#include "playback/windows/MediaFoundation.h"

#include <vector>

namespace {

constexpr std::string_view kWav[] = {"wav", "wave"};
constexpr std::string_view kMp3[] = {"mp3"};
constexpr std::string_view kAac[] = {"m4a", "aac"};
constexpr std::string_view kFlac[] = {"flac"};
constexpr std::string_view kVorbis[] = {"ogg", "oga"};
// FLAC's subtype, named MFAudioFormat_FLAC only in Windows 10's headers (ours are
// Windows 7's): the wave format 0xF1AC in Media Foundation's base GUID.
constexpr GUID kFlacSubtype{0x0000F1AC, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

std::vector<SongFormat> FormatsHere()
{
    std::vector<SongFormat> formats;
    if (StartMediaFoundation().empty()) {
        formats.insert(formats.end(), {{"WAV", kWav}, {"MP3", kMp3}, {"AAC/M4A", kAac}});
        // Windows 7 has no FLAC decoder; Windows 10 and later have one.
        if (MediaFoundationDecodes(kFlacSubtype))
            formats.push_back({"FLAC", kFlac});
    }
    // Decoded by the program itself, on every Windows.
    formats.push_back({"Ogg Vorbis", kVorbis});
    return formats;
}

} // namespace

std::span<const SongFormat> SongFormats()
{
    static const std::vector<SongFormat> formats = FormatsHere();
    return formats;
}

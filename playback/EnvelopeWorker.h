#pragma once
// Makes a song's envelope on a thread of its own, while the calling thread (the window's)
// waits and reports how far it has come about once a frame, so a progress dialog stays
// live and its Cancel answers, however slowly the song decodes.

#include "playback/SongEnvelope.h"
#include "playback/SongReader.h"

#include <functional>
#include <optional>
#include <string>

struct EnvelopeResult {
    std::optional<SongEnvelope> envelope;  // nothing when the song could not be read, or was cancelled
    std::string problem;                   // why not, in the decoder's words; "" when cancelled
};

// Opens a song for reading; OpenSong, or a test's own. Called on the worker thread.
using SongOpener = std::function<OpenedSong(const std::string& fileName)>;

// Opens `fileName` and reads it on a worker. `advanced` runs on the calling thread with
// the frames read so far and the song's frames in all (0 until the song is open);
// returning false stops the worker at its next chunk. Returns once the worker is done.
EnvelopeResult MakeEnvelopeOnWorker(const std::string& fileName, const SongOpener& open, const EnvelopeProgress& advanced);

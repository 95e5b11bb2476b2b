#pragma once
// The life of a song's audio thread, the same on every system: started detached, it plays
// the song until the link's stop, and whenever the file or the device fails (said on the
// link), tries again each SongOutput::kRetry, from where the lights are by then. The
// system's code says what one go at the song is, and what the thread needs around all of
// them (its name, its priority, the system's per-thread set-up).

#include "playback/SongOutput.h"

#include <cstdint>
#include <functional>
#include <memory>

// How a go at the song ended: after a failure (said on the link) or a stop, the thread
// waits SongOutput::kRetry before the next; when only the device the song should play on
// changed, it goes again at once.
enum class AfterAttempt { RetryLater, AgainAtOnce };
// One go at the song, until a stop, a failure or a change of device; `epoch` is this go's own number.
using SongAttempt = std::function<AfterAttempt(const SongSetup& setup, SongLink& link, std::uint64_t epoch)>;
// Runs on the audio thread around all the goes: calls `playAll` once, and returns after it.
using AroundTheSong = std::function<void(const std::function<void()>& playAll)>;

std::unique_ptr<SongOutput> StartSongThread(SongSetup setup, std::shared_ptr<SongLink> link, SongAttempt play, AroundTheSong around);

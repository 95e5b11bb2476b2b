#pragma once
// Media Foundation, Windows' own decoders, loaded the first time a song needs them: a
// start without a song never loads its libraries. Some editions of Windows (the N
// editions without their Media Feature Pack) have none; there every song but Ogg
// Vorbis is refused with a reason, and nothing else changes.

#include <guiddef.h>

#include <string>

// Loads and starts Media Foundation for the whole process, the first time only; every
// later call, from any thread, gives the first one's answer. "" when it is ready for
// this thread's calls, or why it cannot be used, in words for the message line.
std::string StartMediaFoundation();

// Whether Media Foundation here has a decoder for songs of `subtype` (an audio format's
// GUID, as MFAudioFormat_MP3); false where it cannot start.
bool MediaFoundationDecodes(const GUID& subtype);

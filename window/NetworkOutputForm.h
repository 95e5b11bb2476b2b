#pragma once
// The network output's dialog, as the window model describes and checks it: protocol,
// host, universe, start channel, level and rate cap, and a test flash that lights the
// eight channels once.

#include "playback/NetworkOutputUrl.h"
#include "window/WindowView.h"

#include <functional>
#include <string>

inline constexpr const char* kAddNetworkOutput = "Add network output\u2026";
inline constexpr const char* kRemoveNetworkOutput = "Remove network output\u2026";
inline constexpr const char* kE131Choice = "E1.31 (sACN)";
inline constexpr const char* kArtNetChoice = "Art-Net";

// `flash` lights the eight channels of the output once and says how that went.
Form NetworkOutputForm(const NetworkAddress& shown, std::function<std::string(const NetworkAddress&)> flash);
// The output the form's values describe, or what is wrong with them.
ParsedNetworkOutput NetworkOutputFromForm(const Form::Values& values);

// The hint while playing to `output` at `intervalMs`: "" when every step goes out.
std::string DroppedStepsNote(const NetworkAddress& output, int intervalMs);

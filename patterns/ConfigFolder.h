#pragma once
// Where Ravelon keeps what it remembers between runs: its folder in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config, on Linux; %APPDATA% on Windows).
// And where it keeps what must outlive an unclean end of the program (the recovery copy
// of unsaved steps): its folder in the user's state folder ($XDG_STATE_HOME, or
// ~/.local/state, on Linux; %LOCALAPPDATA% on Windows), never shared between machines.

#include <string>

// Finds the folder and creates it where it does not exist yet. Returns 0, or the
// system's error code; `path` is UTF-8 on Windows.
int MakeConfigFolder(std::string& path);
// Only finds where the folder is, or would be: for what reads and must write nothing.
int FindConfigFolder(std::string& path);

// The state folder, found and created (and the folders above it) where it does not exist yet.
int MakeStateFolder(std::string& path);
// Only finds where it is, or would be: nothing is created until something is kept.
int FindStateFolder(std::string& path);

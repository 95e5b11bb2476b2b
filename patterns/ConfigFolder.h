#pragma once
// Where Ravelon keeps what it remembers between runs: its folder in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config, on Linux; %APPDATA% on Windows).

#include <string>

// Finds the folder and creates it where it does not exist yet. Returns 0, or the
// system's error code; `path` is UTF-8 on Windows.
int MakeConfigFolder(std::string& path);
// Only finds where the folder is, or would be: for what reads and must write nothing.
int FindConfigFolder(std::string& path);

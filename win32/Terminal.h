#pragma once
// Where a GUI program's lines go: the standard handles it inherited when they lead
// somewhere (so redirected output works), otherwise the console of the program that
// started it, and nowhere when started from Explorer.

#include <string>

namespace Terminal {

// Finds the place once, before the first line; later calls do nothing.
void Attach();
void Out(const std::string& text);
void Error(const std::string& text);

} // namespace Terminal

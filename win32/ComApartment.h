#pragma once
// COM on the window's thread, entered the first time something needs it: a screen
// reader's first question, or the first file dialog. Started any earlier, it would load
// COM's libraries before the window shows, for the many runs that use neither.

// Call on the window's thread; later calls cost a check.
void EnterComApartment();

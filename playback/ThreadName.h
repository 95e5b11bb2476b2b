#pragma once
// Names the calling thread as `top -H`, a debugger and the system's tools show it, so the
// output thread can be told from the window's. Linux keeps at most 15 characters of it.
// A system that cannot name threads leaves the thread as it is: a name is never worth a failure.
//
// Returns whether the system took the name.
bool NameThisThread(const char* name);

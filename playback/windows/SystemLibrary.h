#pragma once
// Our calls into the system libraries that load on first use go through the delay-load
// helper, which ends the process when a library is missing. So a library that some
// Windows may lack is first loaded here, by its full path in the system's folder: when
// that fails the caller goes on without it, and when it works the helper finds the
// library already loaded, never one of that name elsewhere. It stays loaded.

// Whether the system's library `name` ("avrt.dll") is loaded now.
bool LoadSystemLibrary(const wchar_t* name);

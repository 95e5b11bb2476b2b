#pragma once
// Where the example pattern files that come with the program are, found from the
// folder the program runs from: "examples" beside it, as the Windows downloads lay
// them out, or "share/ravelon/examples" beside its "bin", as an installation under
// any prefix on Linux does.

#include <string>

// The folder (UTF-8 on Windows, the system's bytes elsewhere), or "" where neither is.
std::string ExamplesFolderBeside(const std::string& programFolder);

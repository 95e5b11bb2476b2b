#pragma once
// Runs programs as processes of their own, all at once, and waits for them: for what
// only two processes show (two windows saving into one file). Each system's calls are
// in its subfolder. A path the build gives is the build machine's; on Windows under
// Wine a "/..." path is reached through the Z: drive.

#include <string>
#include <vector>

// The exit code of each, in order; -1 for one that could not be started or did not end
// within a generous limit (then it is stopped).
std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands);

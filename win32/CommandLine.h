#pragma once
// What the program was asked to do on its command line, as on Linux: FILE,
// --help, --version and --list-ports, with the same texts and exit codes.

#include "playback/PortProbe.h"

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { ShowWindow, Help, Version, ListPorts, Mistake };
    Action action = Action::ShowWindow;
    // The pattern file to load at start (UTF-8), or "".
    std::string file;
    // What was wrong with the command line, for Mistake.
    std::string mistake;
};

// The arguments after the program's name, in UTF-8.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string HelpText();
std::string VersionText();
// One line per port: the device it maps to, and whether it can be used now, or why not.
std::string PortListText(const std::vector<PortReport>& reports);
// Does what a command line that shows no window asks, and returns the exit code: 0,
// 1 when no port is usable, 2 for a mistake.
int RunWithoutWindow(const CommandLine& command);

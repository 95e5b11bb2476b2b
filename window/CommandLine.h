#pragma once
// What the program was asked to do on its command line, and the answers it gives
// without a window: the same options, texts and exit codes on every system. Each face
// hands over its arguments and prints what it is given back.

#include "playback/PortAddress.h"
#include "playback/PortProbe.h"
#include "playback/ThreadPriority.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    enum class Action { ShowWindow, Help, Version, ListPorts, Mistake };
    Action action = Action::ShowWindow;
    // The pattern file or show (".rshow") to load at start, as given (the system's bytes on Linux, UTF-8 on
    // Windows), or "".
    std::string file;
    // --output: the network output to play to in this run, not remembered.
    std::optional<NetworkAddress> output;
    // --music: the song that plays with the steps, as given, or "".
    std::string music;
    // --interval: the slider's interval at start, in ms (1..1000).
    std::optional<int> interval;
    // --offset: where step 1 starts in the song, in ms; negative when the steps start
    // before the song does.
    int offset = 0;
    // Whether --offset was given: with a show and no --music, it moves the show's song.
    bool offsetGiven = false;
    // What was wrong with the command line, for Mistake.
    std::string mistake;
};

// The arguments after the program's name. Options are ASCII; anything else passes
// through as it came.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage and the options, as --help prints them. `program` is the name the program
// was started by, for the usage line; "" reads as "ravelon".
std::string HelpText(std::string_view program);
// "Ravelon " and the version
std::string VersionText();
// One line per port: the device it maps to, and whether it can be used now, or why not.
std::string PortListText(const std::vector<PortReport>& reports);
// One line: whether playback will be given real-time scheduling, and if not, why and the fix.
std::string RealTimeText(const RealTimeOutlook& outlook);

// What --list-ports asks of the system; tests give their own.
struct PortSurvey {
    std::function<std::vector<PortReport>()> ports;
    std::function<RealTimeOutlook()> realTime;
};
// The parallel ports, the serial boards and FTDI chips, and the saved network outputs
// (each host looked up, within a bound); real-time scheduling as playback will ask for it.
PortSurvey SystemPortSurvey();

struct CommandOutput {
    int exitCode = 0;
    std::string out;    // for standard output
    std::string error;  // for standard error
};
// What a command line that shows no window answers, with the exit code: 0, 1 when no
// port is usable, 2 for a mistake. Nothing for ShowWindow.
CommandOutput RunWithoutWindow(const CommandLine& command, std::string_view program,
                               const PortSurvey& survey = SystemPortSurvey());

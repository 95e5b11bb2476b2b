/*
 * Turns the arguments into one action and carries out those that need no window. ParseCommandLine
 * chooses the action and fills in the file or the mistake; RunWithoutWindow then prints the
 * matching text through Terminal and returns the exit code. For the port list it probes the
 * parallel ports first, then the device ports, and PortListText formats the joined reports.
 */
#include "win32/CommandLine.h"

#include "core/Version.h"
#include "playback/DevicePorts.h"
#include "win32/Terminal.h"

#include <algorithm>

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine command;
    std::vector<std::string> files;
    bool help = false;
    bool version = false;
    bool listPorts = false;
    bool optionsEnd = false;
    for (const std::string& argument : arguments) {
        // An empty argument and a lone "-" are shorter than two characters and count as files, as
        // does everything after "--": the arguments "-- -h" name a file called "-h".
        if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "-h" || argument == "--help" || argument == "-help") {
            help = true;
        } else if (argument == "-v" || argument == "--version" || argument == "-version") {
            version = true;
        } else if (argument == "--list-ports" || argument == "-list-ports") {
            listPorts = true;
        } else {
            // "-reverse" is one unknown option, not seven.
            const std::size_t dashes = argument.rfind("--", 0) == 0 ? 2 : 1;
            // An unknown option ends the parsing at once, so it wins even over an earlier --help.
            // The leading dashes are left out of the message: "--foo" is reported as 'foo'.
            command.action = CommandLine::Action::Mistake;
            command.mistake = "Unknown option '" + argument.substr(dashes) + "'.";
            return command;
        }
    }
    // Help goes before version, version before the port list, and each of them before the files,
    // so --help with two files is no mistake.
    if (help)
        command.action = CommandLine::Action::Help;
    else if (version)
        command.action = CommandLine::Action::Version;
    else if (listPorts)
        command.action = CommandLine::Action::ListPorts;
    else if (files.size() > 1) {
        command.action = CommandLine::Action::Mistake;
        command.mistake = "Only one file can be loaded.";
    } else if (!files.empty()) {
        command.file = files.front();
    }
    return command;
}

std::string HelpText()
{
    return "Usage: ravelon [options] [FILE]\n"
           "Plays light sequences to the eight data lines of a parallel port.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Show this help and exit.\n"
           "  -v, --version  Show the version and exit.\n"
           "  --list-ports   Tell which ports (parallel ports, serial boards, FTDI\n"
           "                 chips) can be used now, and if not, why; then exit.\n"
           "\n"
           "Arguments:\n"
           "  FILE           A pattern file to load at start.\n";
}

std::string VersionText()
{
    return std::string("Ravelon ") + kVersion;
}

std::string PortListText(const std::vector<PortReport>& reports)
{
    std::string text;
    for (const PortReport& report : reports) {
        text += report.port + ": ";
        // The device is named only when it adds something: a usable port "COM3" whose device is
        // also "COM3" reads "COM3: usable".
        if (!report.device.empty() && report.device != report.port)
            text += report.device + ": ";
        text += report.usable ? std::string("usable") : "not usable: " + report.reason;
        text += '\n';
    }
    return text;
}

int RunWithoutWindow(const CommandLine& command)
{
    switch (command.action) {
    case CommandLine::Action::ShowWindow:
        // Nothing to print here; the return at the end gives 0.
        break;
    case CommandLine::Action::Help:
        Terminal::Out(HelpText());
        return 0;
    case CommandLine::Action::Version:
        Terminal::Out(VersionText() + '\n');
        return 0;
    case CommandLine::Action::ListPorts: {
        std::vector<PortReport> reports = ProbeParallelPorts();
        for (PortReport& device : ProbeDevicePorts(FindDevicePorts()))
            reports.push_back(std::move(device));
        Terminal::Out(PortListText(reports));
        return std::any_of(reports.begin(), reports.end(), [](const PortReport& report) { return report.usable; }) ? 0 : 1;
    }
    case CommandLine::Action::Mistake:
        Terminal::Error("ravelon: " + command.mistake + "\n\n" + HelpText());
        return 2;
    }
    return 0;
}

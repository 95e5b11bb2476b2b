/*
 * Turns the program's arguments into a CommandLine and answers the requests that need no window.
 * Read collects options and files as plain text and stops at the first mistake; ParseCommandLine
 * then picks one action and checks only the values that action uses. RunWithoutWindow turns the
 * action into an exit code and texts for output and error, and leaves the printing to its caller.
 * For the port list it calls the PortSurvey it is given; SystemPortSurvey supplies the one that
 * probes the machine itself.
 */
#include "window/CommandLine.h"

#include "core/SystemError.h"
#include "core/SongOffset.h"
#include "core/WholeNumber.h"
#include "core/Version.h"
#include "patterns/ConfigFolder.h"
#include "patterns/ShowFile.h"
#include "playback/DevicePorts.h"
#include "playback/HostLookup.h"
#include "playback/HostNames.h"
#include "playback/NetworkOutputUrl.h"
#include "playback/Player.h"
#include "window/NetworkSettings.h"
#include "window/WindowTexts.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// How long --list-ports waits for a name server before saying it did not answer.
constexpr std::chrono::seconds kLookupBound{5};

enum class Option { Help, Version, ListPorts, Output, Music, Interval, Offset };

struct OptionName {
    std::string_view name;
    Option option;
};
// Names stand here without dashes, because Read strips one or two before it looks them up. So
// "-help" and "--h" work just like "--help" and "-h".
constexpr OptionName kOptionNames[] = {
    {"h", Option::Help},         {"help", Option::Help},
    {"v", Option::Version},      {"version", Option::Version},
    {"list-ports", Option::ListPorts}, {"output", Option::Output},
    {"music", Option::Music},    {"interval", Option::Interval},
    {"offset", Option::Offset},
};

// An option listed here takes its value after '=' or from the next argument; the others refuse
// one. A new option with a value needs a place here and a branch in Read, where whatever is not
// matched lands in the offset.
bool TakesValue(Option option)
{
    return option == Option::Output || option == Option::Music || option == Option::Interval || option == Option::Offset;
}

// Only the whole name matches, with its case: "out" does not find "output".
std::optional<Option> FindOption(std::string_view name)
{
    for (const OptionName& known : kOptionNames) {
        if (known.name == name)
            return known.option;
    }
    return std::nullopt;
}

// What the arguments say, before it is decided what they ask for.
struct ReadArguments {
    bool help = false;
    bool version = false;
    bool listPorts = false;
    // Unset means the option was not given; an empty string means it was given with nothing in it,
    // as in "--music=". ParseCommandLine relies on the difference.
    std::optional<std::string> output;
    std::optional<std::string> music;
    std::optional<std::string> interval;
    std::optional<std::string> offset;
    std::vector<std::string> files;
    std::string mistake;  // the first thing wrong; reading stops there
};

bool IsOption(const std::string& argument)
{
    // A lone "-" is a file name, as for many programs it stands for standard input.
    return argument.size() >= 2 && argument[0] == '-';
}

ReadArguments Read(const std::vector<std::string>& arguments)
{
    ReadArguments read;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" each argument is a file, even one such as "-x.r". Before it, an empty
        // argument or a lone "-" counts as a file too.
        if (optionsEnded || !IsOption(argument)) {
            read.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // One dash or two, the word is one long option: "-reverse" is one unknown option,
        // not seven.
        const std::size_t dashes = argument[1] == '-' ? 2 : 1;
        const std::string_view word = std::string_view(argument).substr(dashes);
        const std::size_t equals = word.find('=');
        // Without a '=', equals is npos and this takes the whole word. For "interval=50" the name
        // is "interval", and "50" is picked up below.
        const std::string_view name = word.substr(0, equals);
        const std::optional<Option> option = FindOption(name);
        if (!option) {
            read.mistake = "Unknown option '" + std::string(name) + "'.";
            return read;
        }
        if (TakesValue(*option)) {
            // Bound by reference, so the assignments below fill the chosen field of `read`. An
            // option given twice keeps its last value.
            std::optional<std::string>& value = *option == Option::Output ? read.output
                                                : *option == Option::Music ? read.music
                                                : *option == Option::Interval ? read.interval
                                                                               : read.offset;
            if (equals != std::string_view::npos) {
                value = std::string(word.substr(equals + 1));
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, which is what lets "--offset
                // -250" work. Advancing i keeps the loop from reading it again as an option or a
                // file.
                value = arguments[++i];
            } else {
                read.mistake = "Missing value after '" + argument + "'.";
                return read;
            }
            continue;
        }
        if (equals != std::string_view::npos) {
            // dashes + equals is the length before the '=': for "--help=1" it is 2 + 4, so the
            // message names "--help" alone.
            read.mistake = "Unexpected value after '" + argument.substr(0, dashes + equals) + "'.";
            return read;
        }
        read.help = read.help || *option == Option::Help;
        read.version = read.version || *option == Option::Version;
        read.listPorts = read.listPorts || *option == Option::ListPorts;
    }
    return read;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

CommandLine Mistake(std::string mistake)
{
    // Starts from a fresh CommandLine, so nothing accepted before the mistake was found reaches
    // the caller.
    CommandLine command;
    command.action = CommandLine::Action::Mistake;
    command.mistake = std::move(mistake);
    return command;
}

// A line for saved outputs that cannot be read: the list would be missing them without a word.
PortReport UnreadableOutputs(const std::string& folder, const std::string& why)
{
    return {"saved network outputs", folder + "/" + std::string(kNetworkSettingsFile), false, why};
}

// The saved network outputs, and whether each host resolves, each within the bound. Only
// reads: a user who never saved one gets no settings folder from a look at the ports.
std::vector<PortReport> ProbeNetworkOutputs()
{
    std::vector<PortReport> reports;
    std::string folder;
    if (FindConfigFolder(folder) != 0)
        return reports;
    std::error_code missing;
    // Going through char8_t makes the path read the folder as UTF-8; on Windows plain chars would
    // be taken in the system's code page. With the error_code a failed look does not throw but
    // counts as no folder, and so as no saved outputs.
    if (!std::filesystem::is_directory(std::filesystem::path(std::u8string(folder.begin(), folder.end())), missing))
        return reports;
    ReadNetworkSettings read;
    if (const int error = ReadNetworkSettingsIn(folder, read); error != 0)
        return {UnreadableOutputs(folder, SystemErrorText(error))};
    if (read.refusal != ReadNetworkSettings::Refusal::None)
        return {UnreadableOutputs(folder, WhyLeftAlone(read.refusal))};
    std::vector<HostLookup> lookups;
    for (const NetworkAddress& output : read.settings.outputs)
        lookups.emplace_back(output.host, LookUpHost);
    // One deadline serves all the outputs, so the waiting ends about five seconds from here
    // however many hosts are slow. If the first uses up the time, each later one still gets its
    // one look at Current() before the loop.
    const auto deadline = std::chrono::steady_clock::now() + kLookupBound;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        HostLookup::Result result = lookups[i].Current();
        while (result.state == HostLookup::State::Pending && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            result = lookups[i].Current();
        }
        PortReport report;
        // By the name the window lists it by; the address a name resolved to follows it.
        report.port = NetworkOutputName(read.settings.outputs[i]);
        // Left empty when the address equals the host as saved, so that a host saved as a numeric
        // address is not listed twice on its line.
        report.device = result.address == read.settings.outputs[i].host ? std::string() : result.address;
        report.usable = result.state == HostLookup::State::Found;
        // Filled in for usable outputs as well; PortListText reads it only when usable is false.
        report.reason = result.state == HostLookup::State::Pending ? "no answer from the name server" : "the host's name does not resolve";
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<PortReport> ProbeAllPorts()
{
    // The parallel ports must come first: PortListText takes the first kParallelPorts.size()
    // reports to be theirs.
    std::vector<PortReport> reports = ProbeParallelPorts();
    for (PortReport& device : ProbeDevicePorts(FindDevicePorts()))
        reports.push_back(std::move(device));
    for (PortReport& withheld : WithheldDevicePorts())
        reports.push_back(std::move(withheld));
    for (PortReport& output : ProbeNetworkOutputs())
        reports.push_back(std::move(output));
    return reports;
}

CommandOutput ListPorts(const PortSurvey& survey)
{
    const std::vector<PortReport> reports = survey.ports();
    // One usable port of whatever kind makes the exit code 0. An empty list gives 1, since any_of
    // over nothing is false; the real-time outlook does not count.
    const bool anyUsable = std::any_of(reports.begin(), reports.end(), [](const PortReport& report) { return report.usable; });
    return {anyUsable ? 0 : 1, PortListText(reports) + RealTimeText(survey.realTime()), ""};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    const ReadArguments read = Read(arguments);
    if (!read.mistake.empty())
        return Mistake(read.mistake);
    CommandLine command;
    // Help wins over version, and version over the port list, so "--help --version" shows the
    // help. Values are checked only when none of the three is given: "--help --interval abc" still
    // shows the help.
    if (read.help) {
        command.action = CommandLine::Action::Help;
    } else if (read.version) {
        command.action = CommandLine::Action::Version;
    } else if (read.listPorts) {
        if (!read.files.empty())
            return Mistake("--list-ports takes nothing more: " + Joined(read.files));
        command.action = CommandLine::Action::ListPorts;
    } else if (read.files.size() > 1) {
        return Mistake("Only one file can be loaded.");
    } else {
        command.file = read.files.empty() ? "" : read.files.front();
        if (read.output) {
            ParsedNetworkOutput output = ParseNetworkOutput(*read.output);
            if (!output.address)
                return Mistake(std::move(output.problem));
            command.output = output.address;
        }
        if (read.interval) {
            // Empty when the text is not a whole number within the limits. The limits come from
            // Player, but the message below and HelpText spell them out, so they have to change
            // together.
            command.interval = ReadWholeNumber(*read.interval, Player::kMinInterval, Player::kMaxInterval);
            if (!command.interval)
                return Mistake("--interval takes a whole number of milliseconds from 1 to 1000, not '" + *read.interval + "'.");
        }
        if (read.music) {
            if (read.music->empty())
                return Mistake("--music takes the song's file name.");
            command.music = *read.music;
        }
        if (read.offset) {
            // Checked before the number is read, so "--offset 250 NAME.r" is refused for want of a
            // song, while the same offset with NAME.rshow goes on.
            if (!read.music && !IsShowFileName(command.file))
                return Mistake("--offset places the steps in a song: it needs --music or a show.");
            const std::optional<int> offset = ReadWholeNumber(*read.offset, -kLargestSongOffset, kLargestSongOffset);
            if (!offset)
                return Mistake("--offset takes a whole number of milliseconds, negative or not, not '" + *read.offset + "'.");
            command.offset = *offset;
            // Kept beside the value because 0 is a valid offset: "--offset 0" must still win over
            // a show's own, which the number alone could not tell.
            command.offsetGiven = true;
        }
    }
    return command;
}

// An empty program name falls back to "ravelon". The options are written out by hand here, so a
// change to kOptionNames needs one here too.
std::string HelpText(std::string_view program)
{
    // Wrapped by hand to fit 80 columns, the descriptions in one column.
    return "Usage: " + std::string(program.empty() ? "ravelon" : program) + " [options] [FILE]\n"
           "Plays light sequences to the eight data lines of a parallel port.\n"
           "\n"
           "Options:\n"
           "  -h, --help      Show this help and exit.\n"
           "  -v, --version   Show the version and exit.\n"
           "  --list-ports    Tell which ports (parallel ports, serial boards, FTDI chips)\n"
           "                  can be used now, and if not, why; then exit.\n"
           "  --output <URL>  Play to this network output in this run, without remembering\n"
           "                  it: e131://HOST[:PORT]/UNIVERSE[?start=N&level=L&rate=R], or\n"
           "                  artnet://... with the port address as the universe.\n"
           "  --music <SONG>  Play this song with the steps, timed by the song's clock: ON\n"
           "                  starts both, OFF stops both (WAV, AIFF, FLAC, Ogg Vorbis,\n"
           "                  Opus, MP3).\n"
           "  --interval <MS> The interval between steps at start, 1 to 1000 ms.\n"
           "  --offset <MS>   Where step 1 starts in the song, in ms; negative to start\n"
           "                  the steps before the song (default 0).\n"
           "\n"
           "Arguments:\n"
           "  FILE            A pattern file (NAME.r) to load at start, or a show\n"
           "                  (NAME.rshow): a pattern with its song, interval and offset.\n"
           "                  --interval, --music and --offset given with a show win over\n"
           "                  its own.\n";
}

std::string VersionText()
{
    return std::string("Ravelon ") + kVersion;
}

std::string PortListText(const std::vector<PortReport>& reports)
{
    // Where the system has no parallel port at all, three lines of "no such port" would
    // leave the user looking for one: the list says so once and points elsewhere.
    const std::size_t parallel = kParallelPorts.size();
    // The size is compared first, so that begin() + parallel cannot run past the end of a shorter
    // list. A single parallel port that is not absent is enough to drop the note.
    const bool noParallelPort = reports.size() >= parallel
                                && std::all_of(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(parallel),
                                               [](const PortReport& report) { return report.absent; });
    std::string text;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const PortReport& report = reports[i];
        text += report.port + ": ";
        // The device is named only where it adds something to the port's name.
        if (!report.device.empty() && report.device != report.port)
            text += report.device + ": ";
        // Comes before the usable test: a kernel console gets its own words, whatever usable and
        // reason say.
        if (report.kernelConsole)
            text += kKernelConsoleNotOffered;
        else
            text += report.usable ? std::string("usable") : "not usable: " + report.reason;
        text += '\n';
        // True right after the last parallel port's line, so the note stands between those ports
        // and the devices. With three parallel ports that is at i = 2.
        if (noParallelPort && i + 1 == parallel)
            text += std::string(kNoParallelPortNote) + '\n';
    }
    return text;
}

std::string RealTimeText(const RealTimeOutlook& outlook)
{
    if (outlook.granted)
        return "Real-time scheduling: yes, " + outlook.how + '\n';
    return "Real-time scheduling: no: " + outlook.how + "; steps may come late while the machine is busy. Fix: " + outlook.fix + '\n';
}

PortSurvey SystemPortSurvey()
{
    // Hands over the functions, not their results: nothing is probed until ListPorts calls them,
    // so --help and --version touch no port.
    return {ProbeAllPorts, CheckRealTimePriority};
}

CommandOutput RunWithoutWindow(const CommandLine& command, std::string_view program, const PortSurvey& survey)
{
    switch (command.action) {
    // Has no text to give, so it leaves the switch for the empty CommandOutput at the end.
    case CommandLine::Action::ShowWindow:
        break;
    case CommandLine::Action::Help:
        return {0, HelpText(program), ""};
    case CommandLine::Action::Version:
        return {0, VersionText() + '\n', ""};
    case CommandLine::Action::ListPorts:
        return ListPorts(survey);
    case CommandLine::Action::Mistake:
        // The 2 tells a mistaken command line from the 1 of a port list with nothing usable.
        // Message and help both go to the error text, leaving the normal output empty.
        return {2, "", "ravelon: " + command.mistake + "\n\n" + HelpText(program)};
    }
    return {};
}

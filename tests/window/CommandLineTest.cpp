/*
 * Checks the command line from raw arguments to printed text and exit code. Arguments go through
 * ParseCommandLine, and the resulting CommandLine goes to RunWithoutWindow together with a
 * PortSurvey built from lambdas, so no real port is touched. The texts for help, the port list and
 * real-time scheduling are also checked by direct calls. Expected output is mostly compared by its
 * beginning, so the help text can grow without breaking the tables; the port list is compared
 * whole.
 */
#include "window/CommandLine.h"

#include "playback/NetworkOutputUrl.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

namespace {

// A system with one port, usable or not, that notes whether it was looked at: only
// --list-ports may take the seconds a survey can.
struct FakeSurvey {
    // Must stay the first member: the tests set it by position with FakeSurvey{c.portUsable}.
    bool portUsable = true;
    bool asked = false;

    // The first callback keeps a pointer to this object, so the FakeSurvey has to live as long as
    // the returned PortSurvey is used.
    PortSurvey Survey()
    {
        return {[this] {
                    asked = true;
                    // Only an unusable port carries a reason, which the list prints after "not
                    // usable: ".
                    return std::vector<PortReport>{{"LPT1", "/dev/parport0", portUsable, portUsable ? "" : "busy"}};
                },
                [] { return RealTimeOutlook{true, "SCHED_FIFO", ""}; }};
    }
};

// Just the first line of the help, enough to recognise it by its beginning.
const std::string kUsage = "Usage: ravelon [options] [FILE]\n";

// A mistake is reported as the program's name and the message, a blank line, then the usage. As
// kUsage is only the first help line, callers compare this as a prefix of the error output.
std::string MistakeText(const std::string& mistake)
{
    return "ravelon: " + mistake + "\n\n" + kUsage;
}

// The arguments as one line, each in brackets, for a failure's trace.
std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& argument : arguments)
        shown += "[" + argument + "]";
    return shown;
}

} // namespace

// Every row runs the whole path, including rows that open the window: for those RunWithoutWindow
// has to return exit code 0 and print nothing.
TEST(CommandLine, EachCommandLineIsOneActionWithItsAnswerAndExitCode)
{
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        // Decides the exit code of --list-ports: 0 with the port usable, 1 with it busy. Other
        // rows leave it true.
        bool portUsable;
        Action action;
        std::string file;
        std::string output;  // --output's address as a URL, or ""
        int exitCode;
        std::string out;     // standard output begins so; "" when it must be empty
        std::string error;   // likewise for standard error
    };
    // Taken from VersionText() so that a new version number needs no change here.
    const std::string version = VersionText() + '\n';
    const Case cases[] = {
        {{}, true, Action::ShowWindow, "", "", 0, "", ""},
        {{"song.r"}, true, Action::ShowWindow, "song.r", "", 0, "", ""},
        // A show is a file like a pattern: the window tells them apart as it loads.
        {{"Opening.RShow", "--interval", "40"}, true, Action::ShowWindow, "Opening.RShow", "", 0, "", ""},
        // A file name is the system's bytes, UTF-8 or not.
        {{"inv\xff.r"}, true, Action::ShowWindow, "inv\xff.r", "", 0, "", ""},
        {{"-"}, true, Action::ShowWindow, "-", "", 0, "", ""},
        {{"--", "-dash.r"}, true, Action::ShowWindow, "-dash.r", "", 0, "", ""},
        {{"--", "--help"}, true, Action::ShowWindow, "--help", "", 0, "", ""},
        {{"-h"}, true, Action::Help, "", "", 0, kUsage, ""},
        {{"--help"}, true, Action::Help, "", "", 0, kUsage, ""},
        {{"-help"}, true, Action::Help, "", "", 0, kUsage, ""},
        // Options may follow the file.
        {{"song.r", "--help"}, true, Action::Help, "", "", 0, kUsage, ""},
        {{"-v"}, true, Action::Version, "", "", 0, version, ""},
        {{"--version"}, true, Action::Version, "", "", 0, version, ""},
        {{"--list-ports"}, true, Action::ListPorts, "", "", 0, "LPT1: /dev/parport0: usable\nReal-time scheduling: yes, SCHED_FIFO\n", ""},
        {{"-list-ports"}, false, Action::ListPorts, "", "", 1, "LPT1: /dev/parport0: not usable: busy\nReal-time", ""},
        {{"--output", "e131://10.0.0.5/7"}, true, Action::ShowWindow, "", "e131://10.0.0.5/7?start=1&level=255&rate=40", 0, "", ""},
        {{"song.r", "--output=artnet://lights.local/0"}, true, Action::ShowWindow, "song.r",
         "artnet://lights.local/0?start=1&level=255&rate=40", 0, "", ""},
        {{"-output", "e131://10.0.0.5/7", "song.r"}, true, Action::ShowWindow, "song.r", "e131://10.0.0.5/7?start=1&level=255&rate=40", 0, "", ""},
        {{"--bogus"}, true, Action::Mistake, "", "", 2, "", MistakeText("Unknown option 'bogus'.")},
        // A single dash word is one long option, never a run of letters.
        {{"-reverse"}, true, Action::Mistake, "", "", 2, "", MistakeText("Unknown option 'reverse'.")},
        {{"-style", "fusion"}, true, Action::Mistake, "", "", 2, "", MistakeText("Unknown option 'style'.")},
        {{"--help=yes"}, true, Action::Mistake, "", "", 2, "", MistakeText("Unexpected value after '--help'.")},
        {{"song.r", "--output"}, true, Action::Mistake, "", "", 2, "", MistakeText("Missing value after '--output'.")},
        {{"--output", "bad"}, true, Action::Mistake, "", "", 2, "", MistakeText("A network output starts with e131:// or artnet://.")},
        {{"--output=e131://10.0.0.5/"}, true, Action::Mistake, "", "", 2, "", MistakeText("The universe must be a whole number.")},
        {{"one.r", "two.r"}, true, Action::Mistake, "", "", 2, "", MistakeText("Only one file can be loaded.")},
        {{"--list-ports", "a", "b"}, true, Action::Mistake, "", "", 2, "", MistakeText("--list-ports takes nothing more: a b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        const CommandLine command = ParseCommandLine(c.arguments);
        // A new one for each row, so that asked starts false and tells of this row alone.
        FakeSurvey system{c.portUsable};
        const CommandOutput run = RunWithoutWindow(command, "ravelon", system.Survey());
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.file, c.file);
        // The parsed address is turned back into a URL, so one string compares all its settings at
        // once; a line without --output compares as "".
        EXPECT_EQ(command.output ? NetworkOutputUrl(*command.output) : "", c.output);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compares only as many characters as the row gives. An output shorter than that fails,
        // since substr then returns less text.
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        // Needed beside the prefix check: an empty expected text is a prefix of anything, so only
        // this line catches output where there should be none.
        EXPECT_EQ(run.out.empty(), c.out.empty()) << run.out;
        EXPECT_EQ(run.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(run.error.empty(), c.error.empty()) << run.error;
        // Fails both when the list is made without looking at the ports and when another action
        // looks at them needlessly.
        EXPECT_EQ(system.asked, c.action == Action::ListPorts);
    }
}

TEST(CommandLine, SongIntervalAndOffsetAreReadOrRefusedWithTheUsage)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string mistake;  // "" when the line is good
        std::string music;
        // Empty when --interval was not given, which is thus distinct from every value; a missing
        // --offset simply reads as 0.
        std::optional<int> interval;
        int offset;
    };
    // The interval is tried at and just beyond its limits: 1 and 1000 pass, 0 and 1001 are
    // refused. 99999999999 does not fit a 32-bit int and must get the same message, not a wrapped
    // number. The word after --music is its value even with a leading dash, as in "-odd name.mp3".
    // The show's ending counts in any case, so Show.RSHOW may take an offset without --music.
    const Case cases[] = {
        {{"show.r", "--music", "song.flac"}, "", "song.flac", std::nullopt, 0},
        {{"show.r", "--music=song.ogg", "--interval", "25", "--offset", "-1500"}, "", "song.ogg", 25, -1500},
        {{"--offset=250", "--music", "-odd name.mp3"}, "", "-odd name.mp3", std::nullopt, 250},
        // The interval works without a song, at both ends of the slider.
        {{"--interval", "1"}, "", "", 1, 0},
        {{"-interval=1000", "show.r"}, "", "", 1000, 0},
        {{"--interval", "0"}, "--interval takes a whole number of milliseconds from 1 to 1000, not '0'.", "", std::nullopt, 0},
        {{"--interval", "1001"}, "--interval takes a whole number of milliseconds from 1 to 1000, not '1001'.", "", std::nullopt, 0},
        {{"--interval", "10ms"}, "--interval takes a whole number of milliseconds from 1 to 1000, not '10ms'.", "", std::nullopt, 0},
        {{"--interval="}, "--interval takes a whole number of milliseconds from 1 to 1000, not ''.", "", std::nullopt, 0},
        {{"--interval", "+5"}, "--interval takes a whole number of milliseconds from 1 to 1000, not '+5'.", "", std::nullopt, 0},
        {{"--interval", "99999999999"}, "--interval takes a whole number of milliseconds from 1 to 1000, not '99999999999'.", "", std::nullopt, 0},
        {{"--music", "s.wav", "--offset", "1.5"}, "--offset takes a whole number of milliseconds, negative or not, not '1.5'.", "", std::nullopt, 0},
        {{"--music", "s.wav", "--offset", "86400001"}, "--offset takes a whole number of milliseconds, negative or not, not '86400001'.", "", std::nullopt, 0},
        {{"--offset", "100"}, "--offset places the steps in a song: it needs --music or a show.", "", std::nullopt, 0},
        {{"show.r", "--offset", "100"}, "--offset places the steps in a song: it needs --music or a show.", "", std::nullopt, 0},
        // A show has its song: the offset moves it.
        {{"Show.RSHOW", "--offset", "-23"}, "", "", std::nullopt, -23},
        {{"--music="}, "--music takes the song's file name.", "", std::nullopt, 0},
        {{"show.r", "--music"}, "Missing value after '--music'.", "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        const CommandLine command = ParseCommandLine(c.arguments);
        // For a refused line only the action, exit code and message are checked; the row's music,
        // interval and offset are not compared.
        if (!c.mistake.empty()) {
            EXPECT_EQ(command.action, CommandLine::Action::Mistake);
            // The temporary FakeSurvey lives until the end of this full statement, so its callback
            // is still valid while RunWithoutWindow runs.
            const CommandOutput run = RunWithoutWindow(command, "ravelon", FakeSurvey{}.Survey());
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.error.substr(0, MistakeText(c.mistake).size()), MistakeText(c.mistake));
            continue;
        }
        EXPECT_EQ(command.action, CommandLine::Action::ShowWindow);
        EXPECT_EQ(command.music, c.music);
        EXPECT_EQ(command.interval, c.interval);
        EXPECT_EQ(command.offset, c.offset);
    }
    // The options read above must also be named in the help, in this spelling.
    const std::string help = HelpText("ravelon");
    for (const char* option : {"--music <SONG>", "--interval <MS>", "--offset <MS>", "(NAME.rshow)"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CommandLine, HelpNamesTheProgramAndFitsEightyColumns)
{
    // rfind with position 0 can match only at the very start, so this asks whether the help begins
    // with the line.
    EXPECT_EQ(HelpText("ravelon-nightly").rfind("Usage: ravelon-nightly [options] [FILE]\n", 0), 0u);
    // With an empty program name the help falls back to "ravelon", the name in kUsage.
    EXPECT_EQ(HelpText("").rfind(kUsage, 0), 0u);
    const std::string help = HelpText("ravelon");
    for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        // The length leaves out the newline: a line of 79 characters passes, one of 80 fails.
        EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    }
}

TEST(CommandLine, PortListNamesTheDeviceOnlyWhereItDiffersFromThePort)
{
    // The device is left out when it equals the port's name, as for LPT3, and when it is empty, as
    // for the URL.
    const std::vector<PortReport> reports = {
        {"LPT1", "/dev/parport0", true, ""},
        {"LPT2", "/dev/parport1", false, "busy: another program or driver holds the port"},
        {"LPT3", "LPT3", false, "the system has no such port"},
        {"e131://lights.local/1?start=1&level=255&rate=40", "", false, "the host's name does not resolve"},
    };
    EXPECT_EQ(PortListText(reports), "LPT1: /dev/parport0: usable\n"
                                     "LPT2: /dev/parport1: not usable: busy: another program or driver holds the port\n"
                                     "LPT3: not usable: the system has no such port\n"
                                     "e131://lights.local/1?start=1&level=255&rate=40: not usable: the host's name does not resolve\n");
}

TEST(CommandLine, ASystemWithoutParallelPortsIsToldSoOnceAndOnlyUsablePortsCount)
{
    // Builds a port that is marked absent besides being unusable. The mark, not the wording of the
    // reason, is what sets it apart from LPT3 below.
    const auto absent = [](const char* port) {
        PortReport report{port, "/dev/parport", false, "the system sees no such parallel port"};
        report.absent = true;
        return report;
    };
    // A console is neither usable nor given a reason; its mark alone selects the "not offered"
    // text.
    PortReport console{"ttyS0 built-in serial port", "/dev/ttyS0", false, ""};
    console.kernelConsole = true;
    // Unusable but not marked absent, so the system may well have the port: one such entry is
    // enough to drop the note.
    const PortReport missing{"LPT3", "/dev/parport2", false, "the ppdev module is not loaded"};
    const PortReport resolved{"e131://lights.local/1", "192.168.1.50", true, ""};
    const std::string note = std::string(kNoParallelPortNote) + '\n';
    const std::string consoleLine = "ttyS0 built-in serial port: /dev/ttyS0: the kernel's console: not offered\n";
    // Each case: the ports the system shows, then the list's text and the exit code.
    struct Case {
        std::vector<PortReport> ports;
        std::string text;
        int exitCode;
    };
    const std::string lpt1 = "LPT1: /dev/parport: not usable: the system sees no such parallel port\n";
    const std::string lpt2 = "LPT2: /dev/parport: not usable: the system sees no such parallel port\n";
    const std::string lpt3 = "LPT3: /dev/parport: not usable: the system sees no such parallel port\n";
    // The note comes once, after the last parallel port and before any other output. A usable
    // network output turns the exit code to 0 though all three LPT ports are absent.
    const Case cases[] = {
        {{absent("LPT1"), absent("LPT2"), absent("LPT3"), console}, lpt1 + lpt2 + lpt3 + note + consoleLine, 1},
        {{absent("LPT1"), absent("LPT2"), absent("LPT3")}, lpt1 + lpt2 + lpt3 + note, 1},
        {{absent("LPT1"), absent("LPT2"), absent("LPT3"), resolved},
         lpt1 + lpt2 + lpt3 + note + "e131://lights.local/1: 192.168.1.50: usable\n", 0},
        {{absent("LPT1"), absent("LPT2"), missing, console},
         lpt1 + lpt2 + "LPT3: /dev/parport2: not usable: the ppdev module is not loaded\n" + consoleLine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Holds the row by reference, which is enough because the survey is used only within this
        // pass of the loop.
        const PortSurvey survey{[&c] { return c.ports; }, [] { return RealTimeOutlook{true, "SCHED_FIFO", ""}; }};
        // Built by hand, since only the action matters here and parsing has its own tests.
        CommandLine listPorts;
        listPorts.action = CommandLine::Action::ListPorts;
        const CommandOutput output = RunWithoutWindow(listPorts, "ravelon", survey);
        // Compared whole, unlike the tables above: a repeated note or a line out of order fails.
        EXPECT_EQ(output.out, c.text + "Real-time scheduling: yes, SCHED_FIFO\n");
        EXPECT_EQ(output.exitCode, c.exitCode);
    }
}

TEST(CommandLine, RealTimeLineSaysHowOrWhyNotAndTheFix)
{
    // The second text follows "yes" as the means or "no" as the reason; the third appears only
    // after "Fix:".
    EXPECT_EQ(RealTimeText({true, "SCHED_RR from rtkit", ""}), "Real-time scheduling: yes, SCHED_RR from rtkit\n");
    EXPECT_EQ(RealTimeText({false, "rtkit does not answer", "add an rtprio entry"}),
              "Real-time scheduling: no: rtkit does not answer; steps may come late while the machine is busy. Fix: add an rtprio entry\n");
}

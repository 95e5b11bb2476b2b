#include "ui/CommandLine.h"

#include "support/Unprivileged.h"
#include "support/linux/PrivateSystemBus.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString error;
};

// The program as a user starts it from a terminal with no display at all, or with only
// the one `display` names (as "DISPLAY=:97").
ProgramRun RunProgram(const QStringList& arguments, const QString& display = {})
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(display.section('=', 0, 0), display.section('=', 1));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RAVELON_PROGRAM), arguments);
    if (!program.waitForFinished(60'000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()), QString::fromLocal8Bit(program.readAllStandardError())};
}

} // namespace

TEST(CommandLine, HelpVersionAndMistakesAnswerWithoutADisplay)
{
    struct Case { QStringList arguments; int exitCode; QString out; QString error; };
    const Case cases[] = {
        {{"--version"}, 0, VersionText() + '\n', ""},
        {{"-v"}, 0, VersionText() + '\n', ""},
        {{"--help"}, 0, "--list-ports", ""},
        {{"-h"}, 0, "[FILE]", ""},
        {{"--bogus"}, 2, "", "Unknown option 'bogus'"},
        // Qt's own options are not the program's.
        {{"-reverse"}, 2, "", "Unknown option 'reverse'"},
        {{"-style", "fusion"}, 2, "", "Unknown option 'style'"},
        {{"one.r", "two.r"}, 2, "", "Only one file"},
        {{"--list-ports", "a", "b"}, 2, "", "--list-ports takes nothing more: a b"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.arguments);
        const QString shown = c.arguments.join(' ');
        EXPECT_EQ(run.exitCode, c.exitCode) << shown.toStdString() << "\n" << run.error.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.out.contains(c.out)) << shown.toStdString() << ": " << run.out.toStdString();
            EXPECT_EQ(run.error, "") << shown.toStdString();
        } else {
            EXPECT_EQ(run.out, "") << shown.toStdString();
            EXPECT_TRUE(run.error.contains(c.error) && run.error.contains("Usage:")) << shown.toStdString() << ": " << run.error.toStdString();
        }
    }
}

TEST(CommandLine, WithoutADisplayTheWindowSaysSoInOneLine)
{
    const ProgramRun run = RunProgram({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, "ravelon: no display: set DISPLAY or WAYLAND_DISPLAY, or use --list-ports\n");
    EXPECT_EQ(run.out, "");
}

TEST(CommandLine, ADisplayThatCannotBeReachedIsSaidInOneLineWithoutAnAbort)
{
    // No server listens on display 97 or on a Wayland socket of that name.
    for (const QString& display : {QStringLiteral("DISPLAY=:97"), QStringLiteral("WAYLAND_DISPLAY=ravelon-gone-97")}) {
        const ProgramRun run = RunProgram({}, display);
        EXPECT_EQ(run.exitCode, 1) << display.toStdString() << ": " << run.error.toStdString();
        EXPECT_EQ(run.error, "ravelon: no display: " + display + " cannot be reached; set DISPLAY or WAYLAND_DISPLAY, or use --list-ports\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, ListPortsTellsOfEachPortAndExitsZeroOnlyWhenOneIsUsable)
{
    const ProgramRun run = RunProgram({"--list-ports"});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The parallel ports, then whatever serial boards and FTDI chips this machine has.
    ASSERT_GE(lines.size(), 3) << run.out.toStdString();
    bool anyUsable = false;
    for (int i = 0; i < lines.size(); ++i) {
        // The line about real-time scheduling is no port's.
        if (lines[i].startsWith(QStringLiteral("Real-time scheduling: ")))
            continue;
        if (i < 3) {
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("LPT%1: ").arg(i + 1))) << lines[i].toStdString();
        }
        EXPECT_TRUE(lines[i].endsWith(": usable") || lines[i].contains(": not usable: ")) << lines[i].toStdString();
        anyUsable = anyUsable || lines[i].endsWith(": usable");
    }
    EXPECT_EQ(run.exitCode, anyUsable ? 0 : 1);
}

TEST(CommandLine, AFileToLoadIsTheOneArgumentThatIsNoOption)
{
    struct Case { QStringList arguments; CommandLine::Action action; QString file; };
    const Case cases[] = {
        {{"ravelon"}, CommandLine::Action::ShowWindow, ""},
        {{"ravelon", "song.r"}, CommandLine::Action::ShowWindow, "song.r"},
        {{"ravelon", "--", "-dash.r"}, CommandLine::Action::ShowWindow, "-dash.r"},
        {{"ravelon", "--list-ports"}, CommandLine::Action::ListPorts, ""},
        {{"ravelon", "song.r", "--help"}, CommandLine::Action::Help, ""},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        const CommandLine command = options.Parse(c.arguments);
        EXPECT_EQ(command.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(command.file, c.file) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, PortListNamesTheDeviceOnlyWhereItDiffersFromThePort)
{
    const std::vector<PortReport> reports = {
        {"LPT1", "/dev/parport0", true, ""},
        {"LPT2", "/dev/parport1", false, "busy: another program or driver holds the port"},
        {"LPT3", "LPT3", false, "the system has no such port"},
    };
    EXPECT_EQ(PortListText(reports), "LPT1: /dev/parport0: usable\n"
                                     "LPT2: /dev/parport1: not usable: busy: another program or driver holds the port\n"
                                     "LPT3: not usable: the system has no such port\n");
}

TEST(CommandLine, ListPortsTellsADesktopUserWhetherPlaybackWillBeRealTimeAndIfNotWhyAndTheFix)
{
    PrivateSystemBus bus;
    if (!bus.IsReady())
        GTEST_SKIP() << "dbus-daemon cannot be started here";
    struct Case { std::vector<std::string> standIn; bool running; std::string expected; };
    const Case cases[] = {
        {{}, true, "Real-time scheduling: yes, SCHED_RR from rtkit\n"},
        {{"--refuse", "Not in an active session"}, true,
         "rtkit refused (org.freedesktop.DBus.Error.AccessDenied: Not in an active session); steps may come late while the machine is busy. Fix: "},
        {{}, false, "rtkit does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Granting needs a stand-in that may set another user's scheduling: one run as root.
        if (c.expected.find("yes") != std::string::npos && ::geteuid() != 0)
            continue;
        if (c.running)
            ASSERT_TRUE(bus.StartRealtimeKit(c.standIn));
        else
            bus.StopRealtimeKit();
        RUN_UNPRIVILEGED(([&] {
            std::FILE* program = ::popen(RAVELON_PROGRAM " --list-ports", "r");
            ASSERT_NE(program, nullptr);
            std::string out;
            for (char buffer[512]; std::fgets(buffer, sizeof buffer, program) != nullptr;)
                out += buffer;
            ::pclose(program);
            const auto line = out.find("Real-time scheduling: ");
            ASSERT_NE(line, std::string::npos) << out;
            EXPECT_NE(out.find(c.expected, line), std::string::npos) << out;
            if (c.expected.find("yes") == std::string::npos) {
                EXPECT_NE(out.find("Fix: ", line), std::string::npos);
                EXPECT_NE(out.find("rtprio", line), std::string::npos) << "the limits entry is always one way";
            }
        }));
    }
}

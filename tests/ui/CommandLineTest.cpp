#include "window/CommandLine.h"

#include "support/Unprivileged.h"
#include "support/linux/PrivateSystemBus.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString error;
};

// The program as a user starts it from a terminal with no display at all, or with only
// the one `variable` names (as "DISPLAY=:97"), or another variable set.
ProgramRun RunProgram(const QStringList& arguments, const QString& variable = {}, const QString& another = {})
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& set : {variable, another}) {
        if (!set.isEmpty())
            environment.insert(set.section('=', 0, 0), set.section('=', 1));
    }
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

// What the command line answers is tested in window_tests; here, that the program prints
// it to the right stream and exits with its code, without a display.
TEST(CommandLine, TheProgramPrintsTheAnswerAndExitsWithItsCode)
{
    const ProgramRun version = RunProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QString::fromStdString(VersionText() + '\n'));
    EXPECT_EQ(version.error, "");

    const ProgramRun mistake = RunProgram({"-reverse"});
    EXPECT_EQ(mistake.exitCode, 2);
    EXPECT_EQ(mistake.out, "");
    EXPECT_TRUE(mistake.error.startsWith("ravelon: Unknown option 'reverse'.\n\nUsage: ravelon [options] [FILE]\n"))
        << mistake.error.toStdString();
}

TEST(CommandLine, ListPortsOnlyReadsTheSavedOutputsAndSaysWhenItCannot)
{
    const QString home = QDir::temp().filePath(QStringLiteral("ravelon-list-ports-%1").arg(QCoreApplication::applicationPid()));
    QDir(home).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home));
    const QString config = QStringLiteral("XDG_CONFIG_HOME=") + home;

    const ProgramRun fresh = RunProgram({"--list-ports"}, config);
    EXPECT_FALSE(fresh.out.contains("saved network outputs")) << fresh.out.toStdString();
    EXPECT_FALSE(QDir(home + "/ravelon").exists()) << "a look at the ports writes nothing";

    // A saved output, by the name the window lists it by.
    ASSERT_TRUE(QDir().mkpath(home + "/ravelon"));
    QFile saved(home + "/ravelon/network-outputs");
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("cid 6f1d3e52-8a04-4b7c-912e-55aa10203040\ne131://127.0.0.1/1?start=9\n");
    saved.close();
    const ProgramRun listed = RunProgram({"--list-ports"}, config);
    EXPECT_TRUE(listed.out.contains("\nE1.31 127.0.0.1 u1 ch9: usable\n")) << listed.out.toStdString();
    EXPECT_EQ(QDir(home + "/ravelon").entryList(QDir::Files), QStringList{"network-outputs"}) << "no lock taken, nothing written";
    QFile::remove(home + "/ravelon/network-outputs");

    // A folder where the file would be: it cannot be read, and the list says so.
    ASSERT_TRUE(QDir().mkpath(home + "/ravelon/network-outputs"));
    const ProgramRun unreadable = RunProgram({"--list-ports"}, config);
    EXPECT_TRUE(unreadable.out.contains("saved network outputs: " + home + "/ravelon/network-outputs: not usable: "))
        << unreadable.out.toStdString();
    QDir(home).removeRecursively();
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

TEST(CommandLine, ADisplayThatAnswersIsNotBlamedForWhatTheToolkitCannotDo)
{
    // Something takes connections as an X server on display 4711 (an abstract socket,
    // as X servers on Linux have): the display answers, and only Qt's platform fails.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = std::string(1, '\0') + "/tmp/.X11-unix/X4711";
    std::memcpy(address.sun_path, name.data(), name.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())), 0)
        << std::strerror(errno);
    ASSERT_EQ(::listen(listener, 4), 0);

    const ProgramRun run = RunProgram({}, QStringLiteral("DISPLAY=:4711"), QStringLiteral("QT_QPA_PLATFORM=bogus"));
    ::close(listener);
    EXPECT_EQ(run.exitCode, 1) << run.error.toStdString();
    EXPECT_TRUE(run.error.startsWith("ravelon: the display DISPLAY=:4711 answers, but Qt could not start on it: ")) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains("\"bogus\"")) << "Qt's own reason: " << run.error.toStdString();
    EXPECT_TRUE(run.error.endsWith("QT_QPA_PLATFORM=bogus chooses Qt's platform: unset it, or name one that is installed\n")) << run.error.toStdString();
    EXPECT_FALSE(run.error.contains("Reinstalling")) << run.error.toStdString();
    EXPECT_EQ(run.error.count('\n'), 1) << run.error.toStdString();
}

TEST(CommandLine, ListPortsTellsOfEachPortAndExitsZeroOnlyWhenOneIsUsable)
{
    const ProgramRun run = RunProgram({"--list-ports"});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The parallel ports, then whatever serial boards and FTDI chips this machine has.
    ASSERT_GE(lines.size(), 3) << run.out.toStdString();
    bool anyUsable = false;
    for (int i = 0; i < lines.size(); ++i) {
        // The line about real-time scheduling is no port's, nor the one that says the
        // system has no parallel port at all, which follows the parallel ports.
        if (lines[i].startsWith(QStringLiteral("Real-time scheduling: ")))
            continue;
        if (lines[i] == QString::fromUtf8(kNoParallelPortNote)) {
            EXPECT_EQ(i, 3);
            continue;
        }
        if (i < 3) {
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("LPT%1: ").arg(i + 1))) << lines[i].toStdString();
        }
        EXPECT_TRUE(lines[i].endsWith(": usable") || lines[i].contains(": not usable: ")
                    || lines[i].endsWith(QString(": ") + QString::fromUtf8(kKernelConsoleNotOffered)))
            << lines[i].toStdString();
        anyUsable = anyUsable || lines[i].endsWith(": usable");
    }
    EXPECT_EQ(run.exitCode, anyUsable ? 0 : 1);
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

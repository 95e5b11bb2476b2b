#pragma once
// What the program was asked to do on its command line, read with Qt's parser and
// without a display: the window is made only when there is one to show.

#include "playback/PortAddress.h"
#include "playback/PortProbe.h"
#include "playback/ThreadPriority.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <string>
#include <optional>
#include <vector>

struct CommandLine {
    enum class Action { ShowWindow, Help, Version, ListPorts, Mistake };
    Action action = Action::ShowWindow;
    // The pattern file to load at start, or "".
    QString file;
    // --output: the network output to play to in this run, not remembered.
    std::optional<NetworkAddress> output;
    // What was wrong with the command line, for Mistake.
    QString mistake;
};

class ProgramOptions {
public:
    ProgramOptions();
    // The first argument is the program's name, as in argv.
    CommandLine Parse(const QStringList& arguments);
    // The usage and the options, as --help prints them.
    QString HelpText() const { return parser_.helpText(); }

private:
    QCommandLineParser parser_;
};

// The argument `decoded` was read from, as the file system's bytes: decoding turns bytes
// that are not UTF-8 into U+FFFD, after which the name would find no file. `arguments`
// are the program's as it was given them, its own name first; of several that read
// alike, the last, as the file follows the options.
std::string RawArgument(const std::vector<std::string>& arguments, const QString& decoded);

// "Ravelon " and the version
QString VersionText();
// One line per port: the device it maps to, and whether it can be used now, or why not.
QString PortListText(const std::vector<PortReport>& reports);
// One line: whether playback will be given real-time scheduling, and if not, why and the fix.
QString RealTimeText(const RealTimeOutlook& outlook);

// Does what a command line that shows no window asks, printing to standard output
// (standard error for a mistake), and returns the program's exit code: 0, 1 when
// no port is usable, 2 for a mistake.
int RunWithoutWindow(const CommandLine& command, const ProgramOptions& options);

/*
 * Turns the program's arguments into one action and carries out those that need no window. Parse
 * picks the action and fills in the file, output or mistake that goes with it; RunWithoutWindow
 * prints the matching text and returns the exit code. Listing ports gathers the reports of three
 * probes into one vector, which decides both the printed lines and the exit code. The text
 * functions only build strings, and everything printed goes through Print.
 */
#include "ui/CommandLine.h"

#include "ui/SystemText.h"

#include "core/Version.h"
#include "playback/DevicePorts.h"
#include "playback/HostLookup.h"
#include "playback/HostNames.h"
#include "playback/NetworkOutputUrl.h"
#include "patterns/ConfigFolder.h"
#include "window/NetworkSettings.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Without the leading dashes, as Qt's parser wants names both when an option is added and when it
// is asked for.
const QString kListPorts = QStringLiteral("list-ports");
const QString kOutput = QStringLiteral("output");
// How long --list-ports waits for a name server before saying it did not answer.
constexpr std::chrono::seconds kLookupBound{5};

// The saved network outputs, and whether each host resolves, each within the bound.
std::vector<PortReport> ProbeNetworkOutputs()
{
    std::vector<PortReport> reports;
    std::string folder;
    ReadNetworkSettings read;
    // No folder or no readable settings gives an empty list, so the listing goes on with the other
    // ports.
    if (MakeConfigFolder(folder) != 0 || ReadNetworkSettingsIn(folder, read) != 0)
        return reports;
    std::vector<HostLookup> lookups;
    for (const NetworkAddress& output : read.settings.outputs)
        lookups.emplace_back(output.host, LookUpHost);
    // One deadline serves all lookups: three hosts that stay silent cost about 5 seconds together,
    // not 15. Once it has passed, each remaining lookup is still read once, without sleeping, so
    // an answer that has come in meanwhile counts.
    const auto deadline = std::chrono::steady_clock::now() + kLookupBound;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        HostLookup::Result result = lookups[i].Current();
        while (result.state == HostLookup::State::Pending && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            result = lookups[i].Current();
        }
        PortReport report;
        report.port = NetworkOutputUrl(read.settings.outputs[i]);
        report.device = result.address;
        report.usable = result.state == HostLookup::State::Found;
        // Filled in for a found host too; PortListText reads it only when the port is not usable.
        report.reason = result.state == HostLookup::State::Pending ? "no answer from the name server" : "the host's name does not resolve";
        reports.push_back(std::move(report));
    }
    return reports;
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Flushed on every call, so the port list is out before the real-time check that follows it
    // starts.
    std::fflush(stream);
}

} // namespace

ProgramOptions::ProgramOptions()
{
    parser_.setApplicationDescription(QStringLiteral("Plays light sequences to the eight data lines of a parallel port."));
    // Our own help: Qt's would offer --help-all with options the program does not take.
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")));
    parser_.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")));
    // "-reverse" is one unknown option, not seven.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(QCommandLineOption(kListPorts, QStringLiteral("Tell which ports (parallel ports, serial boards, FTDI chips) can be used now, and if not, why; then exit.")));
    // The value name at the end is what makes this option take a value; the others are plain
    // switches.
    parser_.addOption(QCommandLineOption(kOutput, QStringLiteral("Play to this network output in this run, without remembering it: e131://HOST[:PORT]/UNIVERSE[?start=N&level=L&rate=R], or artnet://... with the port address as the universe."), QStringLiteral("URL")));
    // This only feeds the help text: Qt's parser accepts any number of positional arguments, so
    // Parse counts them itself.
    parser_.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A pattern file to load at start."), QStringLiteral("[FILE]"));
}

CommandLine ProgramOptions::Parse(const QStringList& arguments)
{
    CommandLine command;
    // parse() only records an error, where Qt's process() would print it and exit by itself. The
    // order of the branches ranks the options: --help with --version gives Help, and an unknown
    // option beats both.
    if (!parser_.parse(arguments)) {
        command.action = CommandLine::Action::Mistake;
        command.mistake = parser_.errorText();
    } else if (parser_.isSet(QStringLiteral("help"))) {
        command.action = CommandLine::Action::Help;
    } else if (parser_.isSet(QStringLiteral("version"))) {
        command.action = CommandLine::Action::Version;
    } else if (parser_.isSet(kListPorts)) {
        command.action = CommandLine::Action::ListPorts;
        if (!parser_.positionalArguments().isEmpty()) {
            command.action = CommandLine::Action::Mistake;
            command.mistake = QStringLiteral("--list-ports takes nothing more: ") + parser_.positionalArguments().join(' ');
        }
    } else if (parser_.positionalArguments().size() > 1) {
        command.action = CommandLine::Action::Mistake;
        command.mistake = QStringLiteral("Only one file can be loaded.");
    } else {
        // With no positional argument, value(0) gives an empty string, which stands for no file.
        command.file = parser_.positionalArguments().value(0);
        if (parser_.isSet(kOutput)) {
            const ParsedNetworkOutput output = ParseNetworkOutput(parser_.value(kOutput).toStdString());
            command.output = output.address;
            if (!output.address) {
                command.action = CommandLine::Action::Mistake;
                command.mistake = QString::fromStdString(output.problem);
            }
        }
    }
    return command;
}

std::string RawArgument(const std::vector<std::string>& arguments, const QString& decoded)
{
    // The counter runs one above the index, so the unsigned value never wraps and index 0, the
    // program's name, is left out: three arguments are tried as 2, then 1.
    for (std::size_t i = arguments.size(); i > 1; --i) {
        if (QString::fromLocal8Bit(arguments[i - 1]) == decoded)
            return arguments[i - 1];
    }
    return decoded.toLocal8Bit().toStdString();
}

QString VersionText()
{
    return QStringLiteral("Ravelon %1").arg(QString::fromUtf8(kVersion));
}

QString PortListText(const std::vector<PortReport>& reports)
{
    QString text;
    for (const PortReport& report : reports) {
        text += QString::fromStdString(report.port) + QStringLiteral(": ");
        // The device is left out when it would say nothing new. Port P on device D prints as "P:
        // D: usable", and P on P as "P: usable".
        if (!report.device.empty() && report.device != report.port)
            text += SystemText(report.device) + QStringLiteral(": ");
        text += report.usable ? QStringLiteral("usable") : QStringLiteral("not usable: ") + SystemText(report.reason);
        text += '\n';
    }
    return text;
}

QString RealTimeText(const RealTimeOutlook& outlook)
{
    if (outlook.granted)
        return QStringLiteral("Real-time scheduling: yes, %1\n").arg(QString::fromStdString(outlook.how));
    // Both texts go in with one arg() call, so a percent sign and digit inside the first is not
    // taken for a place to fill.
    return QStringLiteral("Real-time scheduling: no: %1; steps may come late while the machine is busy. Fix: %2\n")
        .arg(QString::fromStdString(outlook.how), QString::fromStdString(outlook.fix));
}

int RunWithoutWindow(const CommandLine& command, const ProgramOptions& options)
{
    switch (command.action) {
    // Nothing is printed for this action, and the result is 0.
    case CommandLine::Action::ShowWindow:
        break;
    case CommandLine::Action::Help:
        Print(stdout, options.HelpText());
        return 0;
    case CommandLine::Action::Version:
        Print(stdout, VersionText() + '\n');
        return 0;
    case CommandLine::Action::ListPorts: {
        std::vector<PortReport> reports = ProbeParallelPorts();
        for (PortReport& device : ProbeDevicePorts(FindDevicePorts()))
            reports.push_back(std::move(device));
        for (PortReport& output : ProbeNetworkOutputs())
            reports.push_back(std::move(output));
        Print(stdout, PortListText(reports));
        Print(stdout, RealTimeText(CheckRealTimePriority()));
        // Network outputs count as much as local ports, an empty list gives 1, and the real-time
        // answer has no influence.
        return std::any_of(reports.begin(), reports.end(), [](const PortReport& report) { return report.usable; }) ? 0 : 1;
    }
    case CommandLine::Action::Mistake:
        // arg() applies to the first string alone; the help text is joined on afterwards and is
        // not searched for place markers.
        Print(stderr, QStringLiteral("ravelon: %1\n\n").arg(command.mistake) + options.HelpText());
        return 2;
    }
    return 0;
}

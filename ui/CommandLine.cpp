#include "ui/CommandLine.h"

#include "ui/SystemText.h"

#include "core/Version.h"
#include "playback/DevicePorts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

const QString kListPorts = QStringLiteral("list-ports");

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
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
    parser_.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A pattern file to load at start."), QStringLiteral("[FILE]"));
}

CommandLine ProgramOptions::Parse(const QStringList& arguments)
{
    CommandLine command;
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
        command.file = parser_.positionalArguments().value(0);
    }
    return command;
}

std::string RawArgument(const std::vector<std::string>& arguments, const QString& decoded)
{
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
    return QStringLiteral("Real-time scheduling: no: %1; steps may come late while the machine is busy. Fix: %2\n")
        .arg(QString::fromStdString(outlook.how), QString::fromStdString(outlook.fix));
}

int RunWithoutWindow(const CommandLine& command, const ProgramOptions& options)
{
    switch (command.action) {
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
        Print(stdout, PortListText(reports));
        Print(stdout, RealTimeText(CheckRealTimePriority()));
        return std::any_of(reports.begin(), reports.end(), [](const PortReport& report) { return report.usable; }) ? 0 : 1;
    }
    case CommandLine::Action::Mistake:
        Print(stderr, QStringLiteral("ravelon: %1\n\n").arg(command.mistake) + options.HelpText());
        return 2;
    }
    return 0;
}

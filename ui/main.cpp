#include "ui/CommandLine.h"
#include "ui/DisplayCheck.h"
#include "ui/Glyphs.h"
#include "window/StartingSettings.h"
#include "window/WindowTexts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> raw(argv, argv + argc);
    QStringList arguments;
    for (const std::string& argument : raw)
        arguments.append(QString::fromLocal8Bit(argument));
    ProgramOptions options;
    const CommandLine command = options.Parse(arguments);
    if (command.action != CommandLine::Action::ShowWindow) {
        // Help, version and the port list need no display.
        const QCoreApplication core(argc, argv);
        return RunWithoutWindow(command, options);
    }

    if (!DisplayAvailable()) {
        std::fprintf(stderr, "ravelon: %s\n", kNoDisplay);
        return 1;
    }

    // Qt sees none of the arguments: the program reads only its own options, and
    // "-style" or "-reverse" are not among them.
    int qtArgumentCount = 1;
    UnreachableDisplayGuard displayGuard;
    QApplication app(qtArgumentCount, argv);
    displayGuard.Release();
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // Ties the running window to the menu entry: by this name on Wayland, and on X11 by the
    // window's class, which Qt takes from the application's name ("Korbisa", the entry's
    // StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.ravelon"));
    QApplication::setWindowIcon(Glyphs::WindowIcon());
    // The network outputs the user added, and the CID controllers know this installation by.
    const StartingSettings starting = LoadStartingSettings();
    if (!starting.problem.empty())
        std::fprintf(stderr, "ravelon: %s\n", starting.problem.c_str());
    try {
        TLightF window(SystemPortOpener(starting.Source()));
        window.UseNetworkSettings(starting.network, starting.save);
        if (command.output)
            window.PlayToNetworkOutput(*command.output);
        LightF = &window;
        window.show();
        if (!command.file.isEmpty())
            window.LoadFile(RawArgument(raw, command.file));
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(error.what()));
    }
    return 0;
}

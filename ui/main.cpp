#include "patterns/ConfigFolder.h"
#include "ui/DisplayCheck.h"
#include "ui/Glyphs.h"
#include "ui/SessionEnd.h"
#include "window/CommandLine.h"
#include "window/StartingSettings.h"
#include "window/WindowTexts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The bytes as they are: a file or device name shows as the system gave it.
void Print(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv)
{
    // The file name stays the file system's bytes, whatever their encoding.
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (command.action != CommandLine::Action::ShowWindow) {
        // Help, version and the port list need no display.
        const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
        const CommandOutput output = RunWithoutWindow(command, program);
        Print(stdout, output.out);
        Print(stderr, output.error);
        return output.exitCode;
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
        window.UseNetworkSettings(starting.network, starting.save, starting.problem);
        if (command.output)
            window.PlayToNetworkOutput(*command.output);
        window.UseCommandLine(command);
        LightF = &window;
        // Unsaved steps outlive a logout, a kill or a crash in the user's state folder,
        // which is made only once there is something to keep.
        std::string stateFolder;
        if (const int error = FindStateFolder(stateFolder); error == 0)
            window.KeepRecoveryCopiesIn(stateFolder, [] {
                std::string made;
                return MakeStateFolder(made);
            });
        else
            std::fprintf(stderr, "ravelon: no folder for the recovery copy of unsaved steps: %s\n", std::strerror(error));
        // Told to end (a signal, the session's end): the unsaved steps are kept first.
        SessionEnd sessionEnd(window);
        window.show();
        window.OfferLeftBehindSteps();
        if (!command.file.empty())
            window.LoadFile(command.file);
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(error.what()));
    }
    return 0;
}

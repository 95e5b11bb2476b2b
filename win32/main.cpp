#include "patterns/ConfigFolder.h"
#include "win32/Terminal.h"
#include "win32/Unit1.h"
#include "win32/WideText.h"
#include "window/CommandLine.h"
#include "window/StartingSettings.h"
#include "window/WindowTexts.h"

#include <windows.h>

#include <cstdlib>
#include <exception>
#include <filesystem>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // Split by the C runtime, with the system's rules; shell32 is not needed for it.
    const int count = __argc;
    wchar_t** const wide = __wargv;
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    // The name it was started by, without its folder or ".exe", for the usage line.
    const std::string program = count > 0 ? Narrow(std::filesystem::path(wide[0]).stem().wstring()) : "";
    Terminal::Attach();
    const CommandLine command = ParseCommandLine(arguments);
    if (command.action != CommandLine::Action::ShowWindow) {
        const CommandOutput output = RunWithoutWindow(command, program);
        Terminal::Out(output.out);
        Terminal::Error(output.error);
        return output.exitCode;
    }

    // The network outputs the user added, and the CID controllers know this installation by.
    const StartingSettings starting = LoadStartingSettings();
    if (!starting.problem.empty())
        Terminal::Error("ravelon: " + starting.problem + "\n");
    try {
        TLightF window(SystemPortOpener(starting.Source()));
        window.UseNetworkSettings(starting.network, starting.save, starting.problem);
        if (command.output)
            window.PlayToNetworkOutput(*command.output);
        // Unsaved steps outlive a logout, a kill or a crash in the user's local folder,
        // which is made only once there is something to keep.
        std::string stateFolder;
        if (FindStateFolder(stateFolder) == 0)
            window.KeepRecoveryCopiesIn(stateFolder, [] {
                std::string made;
                return MakeStateFolder(made);
            });
        window.UseCommandLine(command);
        window.Show(show);
        window.OfferLeftBehindSteps();
        if (!command.file.empty())
            window.LoadFile(command.file);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (window.PreTranslate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, Widen(error.what()).c_str(), Widen(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    }
    return 0;
}

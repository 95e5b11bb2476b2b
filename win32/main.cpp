#include "win32/CommandLine.h"
#include "win32/Terminal.h"
#include "win32/Unit1.h"
#include "win32/WideText.h"
#include "window/StartingSettings.h"
#include "window/WindowTexts.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    Terminal::Attach();
    const CommandLine command = ParseCommandLine(arguments);
    if (command.action != CommandLine::Action::ShowWindow)
        return RunWithoutWindow(command);

    // The network outputs the user added, and the CID controllers know this installation by.
    const StartingSettings starting = LoadStartingSettings();
    if (!starting.problem.empty())
        Terminal::Error("ravelon: " + starting.problem + "\n");
    try {
        TLightF window(SystemPortOpener(starting.Source()));
        window.UseNetworkSettings(starting.network, starting.save);
        window.Show(show);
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

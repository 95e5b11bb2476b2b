// The Windows program itself, as a user starts it: its network output's packets carry
// this installation's CID from the settings folder and the program's name, so a
// controller can tell it from every other sender.

#include "playback/UdpSocket.h"
#include "win32/Unit1.h"
#include "win32/WideText.h"
#include "window/NetworkSettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The build names the program by its path on the build machine; under Wine that is the Z: drive.
std::wstring ProgramPath()
{
    std::wstring path = Widen(RAVELON_PROGRAM);
    if (!path.empty() && path[0] == L'/') {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        path = L"Z:" + path;
    }
    return path;
}

struct FoundWindow {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM found)
{
    auto* wanted = reinterpret_cast<FoundWindow*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t type[64] = L"";
    GetClassNameW(window, type, 64);
    if (process != wanted->process || std::wstring(type) != L"RavelonMainWindow")
        return TRUE;
    wanted->window = window;
    return FALSE;
}

// The program, started with `arguments` and APPDATA leading to `appData`; ended with the test.
class StartedProgram {
public:
    StartedProgram(const std::wstring& arguments, const std::filesystem::path& appData)
    {
        wchar_t before[32768] = L"";
        const bool hadAppData = GetEnvironmentVariableW(L"APPDATA", before, 32768) != 0;
        SetEnvironmentVariableW(L"APPDATA", appData.wstring().c_str());
        std::wstring line = L"\"" + ProgramPath() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_) != 0;
        SetEnvironmentVariableW(L"APPDATA", hadAppData ? before : nullptr);
    }
    ~StartedProgram()
    {
        if (!started_)
            return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10'000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return started_; }

    // Its main window, once it shows; none when the program ended first, or when the
    // window does not show within a generous limit.
    HWND Window() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        FoundWindow found{process_.dwProcessId, nullptr};
        while (!found.window && std::chrono::steady_clock::now() < deadline
               && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&found));
            if (!found.window)
                Sleep(50);
        }
        return found.window;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

} // namespace

TEST(NetworkIdentity, TheProgramSendsUnderItsInstallationsCidAndName)
{
    const std::filesystem::path appData = std::filesystem::temp_directory_path() / ("ravelon-identity-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(appData);
    std::filesystem::create_directories(appData / "Ravelon");
    const std::string cid = "6f1d3e52-8a04-4b7c-912e-55aa10203040";
    std::ofstream(appData / "Ravelon" / std::string(kNetworkSettingsFile), std::ios::binary) << "cid " << cid << "\n";

    UdpSocket controller;
    ASSERT_TRUE(controller.BindLoopback()) << controller.Error();
    const std::wstring output = L"--output e131://127.0.0.1:" + std::to_wstring(controller.LocalPort()) + L"/1";
    {
        StartedProgram program(output, appData);
        ASSERT_TRUE(program.Started()) << GetLastError();
        const HWND window = program.Window();
        ASSERT_NE(window, nullptr) << "the window never showed, or the program ended";
        // ON, as a click on it tells the window.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(TLightF::kONOFFBut, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, TLightF::kONOFFBut)));
        const auto packet = controller.Receive(std::chrono::seconds(30));
        ASSERT_TRUE(packet.has_value()) << "nothing was sent to the output given on the command line";
        // The root layer's CID, then the framing layer's source name, NUL-padded to 64 bytes.
        ASSERT_GE(packet->size(), 108u);
        Cid sent{};
        std::copy(packet->begin() + 22, packet->begin() + 38, sent.begin());
        EXPECT_EQ(CidText(sent), cid);
        const std::string name(reinterpret_cast<const char*>(packet->data()) + 44, 64);
        EXPECT_EQ(name.substr(0, name.find('\0')), "Ravelon");
    }
    std::filesystem::remove_all(appData);
}

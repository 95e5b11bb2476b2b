// How long a windowed program takes from its start until its window waits for input,
// measured for ravelon.exe, a bare Win32 window and a bare window with a label and a
// button (common controls 6, a font) in turns, so all see the same Wine:
//   window_startup.exe RAVELON.exe BARE.exe LABEL_BUTTON.exe [ROUNDS]
// Each program is closed as a user would (WM_CLOSE) before the next starts.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM found)
{
    auto* wanted = reinterpret_cast<Found*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == wanted->process && GetWindow(window, GW_OWNER) == nullptr && IsWindowVisible(window)) {
        wanted->window = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds until the program idles with its window made, or -1.
double StartOnce(const std::wstring& program)
{
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const DWORD idle = WaitForInputIdle(process.hProcess, 30000);
    const auto end = std::chrono::steady_clock::now();
    Found found{process.dwProcessId, nullptr};
    for (int i = 0; i < 200 && !found.window; ++i) {
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        if (!found.window)
            Sleep(10);
    }
    if (found.window)
        PostMessageW(found.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (idle != 0 || !found.window)
        return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_startup RAVELON.exe BARE.exe LABEL_BUTTON.exe [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 4 ? std::max(1, _wtoi(argv[4])) : 7;
    std::vector<double> ravelon;
    std::vector<double> bare;
    std::vector<double> labelButton;
    for (int round = 0; round < rounds; ++round) {
        const double r = StartOnce(argv[1]);
        const double b = StartOnce(argv[2]);
        const double l = StartOnce(argv[3]);
        if (r < 0 || b < 0 || l < 0) {
            std::printf("window start-up: a program did not show its window\n");
            return 1;
        }
        ravelon.push_back(r);
        bare.push_back(b);
        labelButton.push_back(l);
    }
    constexpr double kBareTarget = 1.3;
    constexpr double kLabelButtonTarget = 1.2;
    const double bareRatio = Median(ravelon) / std::max(1.0, Median(bare));
    const double labelButtonRatio = Median(ravelon) / std::max(1.0, Median(labelButton));
    std::printf("window start-up under Wine, median of %d: ravelon.exe %.0f ms, bare Win32 window %.0f ms, "
                "with a label and a button %.0f ms\n",
                rounds, Median(ravelon), Median(bare), Median(labelButton));
    std::printf("  start-up, ravelon.exe / bare Win32 window: %.2f (target at most %.1fx) %s\n", bareRatio, kBareTarget,
                bareRatio <= kBareTarget ? "ok" : "MISSED");
    std::printf("  start-up, ravelon.exe / window with a label and a button: %.2f (target at most %.1fx) %s\n", labelButtonRatio,
                kLabelButtonTarget, labelButtonRatio <= kLabelButtonTarget ? "ok" : "MISSED");
    return 0;
}

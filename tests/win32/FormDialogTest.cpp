// The model's forms as the Windows face shows them, driven from a timer inside the
// dialog's own message loop, as a user would: type, press, read what it says.
#include "win32/FormDialog.h"

#include "support/windows/ThreadWindows.h"
#include "win32/WideText.h"
#include "window/MusicForm.h"
#include "window/NetworkOutputForm.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <deque>
#include <functional>
#include <string>

namespace {

// One step a tick, each run inside the form's modal loop.
std::deque<std::function<void(HWND form)>> steps;

// SetUp sets the timer with no window, so whichever message loop the thread is running dispatches
// this call. While AskFormDialog is open that is the form's own loop, which is how steps reach a
// modal dialog.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    HWND form = VisibleThreadWindow(L"RavelonForm");
    // Ticks before the form shows leave the queue alone, so the first step cannot be lost on a
    // form that is not up yet.
    if (!form)
        return;
    if (steps.empty()) {
        // Nothing left to do: cancel rather than hang.
        PostMessageW(form, WM_CLOSE, 0, 0);
        return;
    }
    // The step is copied and taken off the queue before it runs: if it ran a message loop itself,
    // a further tick would find the next step and not this one again.
    const auto step = steps.front();
    steps.pop_front();
    step(form);
}

// A field's control id is 100 plus its index in Form::fields, so field 1 of MakeForm, the
// universe, is control 101.
void Type(HWND form, int field, const wchar_t* text) { SetWindowTextW(GetDlgItem(form, 100 + field), text); }
// Sent, not posted: the form has dealt with the press by the time this returns. Besides IDOK and
// IDCANCEL, the tests press 200 for the form's action and 300 for Browse.
void Press(HWND form, int id) { SendMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
std::wstring Said(HWND form)
{
    // The message line is the only static without a label's text below the fields.
    std::wstring said;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t type[16] = L"";
        GetClassNameW(child, type, 16);
        wchar_t text[256] = L"";
        GetWindowTextW(child, text, 256);
        // Found by its prefix, so a message MakeForm's check returns must begin with "Check:" or
        // this gives an empty string.
        if (std::wstring(type) == L"Static" && std::wstring(text).rfind(L"Check:", 0) == 0)
            said = text;
    }
    return said;
}

struct FormDialogTest : ::testing::Test {
    void SetUp() override
    {
        owner = CreateWindowExW(0, WC_STATICW, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        // With no window given, the system picks the timer's id; TearDown needs the returned one
        // to stop it.
        timer = SetTimer(nullptr, 0, 10, RunStep);
        // The queue is global and outlives a test. Steps left by a failed one may refer to its
        // dead locals, so they go before any loop can run them.
        steps.clear();
    }
    void TearDown() override
    {
        KillTimer(nullptr, timer);
        DestroyWindow(owner);
    }

    Form MakeForm()
    {
        Form form;
        form.title = "Network output";
        // The choice's value is the second option, so a list that simply started at its first
        // would give E1.31 and fail the test.
        form.fields = {{FormField::Kind::Text, "Host", "lights.local", {}},
                       {FormField::Kind::Number, "Universe", "1", {}},
                       {FormField::Kind::Choice, "Protocol", "Art-Net", {"E1.31", "Art-Net"}}};
        form.action = "Test";
        // Records each call in the fixture, so the form must not outlive it. An empty string
        // accepts the values; anything else is the message to show, as for universe "0".
        form.check = [this](const Form::Values& values, Form::Press press) {
            checked.push_back(values);
            presses.push_back(press);
            return values[1] == "0" ? std::string("Check: the universe starts at 1") : std::string();
        };
        return form;
    }

    HWND owner = nullptr;
    UINT_PTR timer = 0;
    std::vector<Form::Values> checked;
    std::vector<Form::Press> presses;
};

} // namespace

TEST_F(FormDialogTest, OkClosesOnlyOnceTheCheckHasNothingToSay)
{
    std::wstring said;
    // OK with universe 0 is refused and leaves the form open; with 7 the action passes its check
    // and still leaves it open; the second OK closes it. Hence the presses Ok, Action, Ok.
    steps = {
        [](HWND form) { Type(form, 1, L"0"); },
        [](HWND form) { Press(form, IDOK); },
        [&said](HWND form) {
            said = Said(form);
            Type(form, 1, L"7");
        },
        [](HWND form) { Press(form, 200); },
        [](HWND form) { Press(form, IDOK); },
    };
    const auto values = AskFormDialog(owner, nullptr, 96, MakeForm());
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(*values, (Form::Values{"lights.local", "7", "Art-Net"})) << "the choice starts at the field's value";
    EXPECT_EQ(said, L"Check: the universe starts at 1") << "the model's message stands under the fields";
    EXPECT_EQ(presses, (std::vector<Form::Press>{Form::Press::Ok, Form::Press::Action, Form::Press::Ok}));
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the window takes input again";
}

TEST_F(FormDialogTest, CancelAndTheCloseBoxGiveNothing)
{
    steps = {[](HWND form) { Press(form, IDCANCEL); }};
    EXPECT_FALSE(AskFormDialog(owner, nullptr, 96, MakeForm()).has_value());
    // Posted, so the close is handled by the form's loop after this step has returned.
    steps = {[](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }};
    EXPECT_FALSE(AskFormDialog(owner, nullptr, 96, MakeForm()).has_value());
    EXPECT_TRUE(checked.empty()) << "nothing was checked";
}

TEST_F(FormDialogTest, EveryLabelOfTheNetworkOutputFormFitsWhole)
{
    // The window's own font at twice the usual size, as a large-font desktop has it.
    NONCLIENTMETRICSW metrics{};
    // The call fails unless the structure's size is filled in first.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // A negative height asks for the height of the characters themselves, without the leading a
    // positive one would include.
    metrics.lfMessageFont.lfHeight = -16;
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    ASSERT_NE(font, nullptr);
    const Form form = NetworkOutputForm(NetworkAddress{}, [](const NetworkAddress&) { return std::string(); });
    std::vector<std::wstring> cut;
    steps = {[&cut, font](HWND dialog) {
        HDC dc = GetDC(dialog);
        // A fresh device context has the system font, so the form's font is selected to measure
        // what the labels really draw.
        const HGDIOBJ before = SelectObject(dc, font);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t type[16] = L"";
            GetClassNameW(child, type, 16);
            wchar_t text[256] = L"";
            const int length = GetWindowTextW(child, text, 256);
            if (std::wstring(type) != L"Static" || length == 0)
                continue;
            SIZE size{};
            GetTextExtentPoint32W(dc, text, length, &size);
            RECT room{};
            GetClientRect(child, &room);
            // The text is measured on one line, and a client area starts at 0, so its right edge
            // is its width. Text of 120 in a room of 120 fits; 121 is cut.
            if (size.cx > room.right)
                cut.push_back(text);
        }
        SelectObject(dc, before);
        ReleaseDC(dialog, dc);
        Press(dialog, IDCANCEL);
    }};
    EXPECT_FALSE(AskFormDialog(owner, font, 96, form).has_value());
    EXPECT_TRUE(cut.empty()) << "cut: " << (cut.empty() ? std::string() : Narrow(cut.front()));
    // Deleted after the dialog has closed, because its controls draw with this font until then.
    DeleteObject(font);
}

TEST_F(FormDialogTest, BrowsePutsTheChosenFileInItsLineAndAClosingActionCloses)
{
    const Form form = MusicForm(Player::Song{"C:\\music\\old.wav", std::chrono::milliseconds(-20)});
    std::vector<std::string> startedAt;
    std::vector<FileFilter> offered;
    const FormFileChooser chooser = [&](HWND, const FormField& field, const std::string& current) {
        startedAt.push_back(current);
        offered = field.filters;
        // The call has already been recorded above, so a size of 1 means the first Browse, which
        // picks a file; the second returns an empty name, which stands for a cancelled chooser.
        return startedAt.size() == 1 ? std::string("C:\\music\\n\u00e9w song.flac") : std::string();
    };
    std::wstring browseText;
    std::wstring afterCancel;
    bool noteShown = false;
    steps = {
        [&browseText, &noteShown, &form](HWND dialog) {
            wchar_t text[64] = L"";
            GetWindowTextW(GetDlgItem(dialog, 300), text, 64);
            browseText = text;
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t shown[256] = L"";
                GetWindowTextW(child, shown, 256);
                // The texts must match whole, and the buffer holds 255 characters, so a longer
                // note would not be found.
                noteShown = noteShown || (IsWindowVisible(child) && shown == Widen(form.note));
            }
            Press(dialog, 300);
        },
        // Cancelled this time: the line keeps the name.
        [](HWND dialog) { Press(dialog, 300); },
        [&afterCancel](HWND dialog) {
            wchar_t text[256] = L"";
            GetWindowTextW(GetDlgItem(dialog, 100), text, 256);
            afterCancel = text;
            // Unlike the action in MakeForm, this form's action closes it, and the values still
            // come back, with the offset of -20 ms as "-20".
            Press(dialog, 200);
        },
    };
    const auto values = AskFormDialog(owner, nullptr, 96, form, chooser);
    ASSERT_TRUE(values.has_value()) << "No music closes the form";
    EXPECT_EQ(*values, (Form::Values{"C:\\music\\n\u00e9w song.flac", "-20"}));
    EXPECT_EQ(browseText, L"Browse\u2026");
    EXPECT_TRUE(noteShown) << "the formats this system plays, under the fields: " << form.note;
    // The second chooser starts from the name the first one put in the line, not from the form's
    // original value.
    EXPECT_EQ(startedAt, (std::vector<std::string>{"C:\\music\\old.wav", "C:\\music\\n\u00e9w song.flac"}));
    EXPECT_EQ(offered, SongFileFilters());
    EXPECT_EQ(afterCancel, L"C:\\music\\n\u00e9w song.flac");
}

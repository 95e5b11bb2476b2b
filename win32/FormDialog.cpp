/*
 * Builds a modal dialog from a Form, runs its own message loop until the user is done, and returns
 * the field values or nothing. AskFormDialog lays out the controls and keeps an OpenForm on its
 * stack, whose address goes to the window at creation. Button clicks reach FormProcedure, which
 * hands them to OpenForm::Press; that runs the form's check and sets `done`, which ends the loop.
 * The control ids tie the parts together, and OpenForm::fields must keep the order of form.fields,
 * since both are read by the same index.
 */
#include "win32/FormDialog.h"

#include "playback/windows/ComOnThisThread.h"
#include "win32/DialogFilters.h"
#include "win32/WideText.h"
#include "win32/WindowClass.h"
#include "win32/WindowOwner.h"
#include "window/WindowTexts.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The system's own ids, so that Escape, which IsDialogMessageW turns into an IDCANCEL command,
// lands in Press like a click on Cancel.
constexpr int kOk = IDOK;
constexpr int kCancel = IDCANCEL;
constexpr int kAction = 200;
// A field's control is 100 + its index; its Browse button, 300 + its index.
constexpr int kFirstField = 100;
constexpr int kFirstBrowse = 300;
constexpr wchar_t kClassName[] = L"RavelonForm";

// What one open form holds while its own message loop runs.
struct OpenForm {
    const Form* form = nullptr;
    const FormFileChooser* chooseFile = nullptr;
    HWND dialog = nullptr;
    std::vector<HWND> fields;
    HWND message = nullptr;
    bool done = false;
    // Stays empty unless Press accepts the values, so Cancel and the close button both end in
    // "nothing".
    std::optional<Form::Values> result;

    // Reads each control afresh, one string per field in the form's order.
    Form::Values Values() const
    {
        Form::Values values;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (form->fields[i].kind == FormField::Kind::Choice) {
                // CB_GETCURSEL gives a negative number when no item is chosen; the field's value
                // is then "". The index can be used on `choices` because the list is filled in
                // that order and not sorted.
                const auto chosen = SendMessageW(fields[i], CB_GETCURSEL, 0, 0);
                values.push_back(chosen >= 0 && static_cast<std::size_t>(chosen) < form->fields[i].choices.size()
                                     ? form->fields[i].choices[static_cast<std::size_t>(chosen)]
                                     : std::string());
            } else {
                // One character more than the text, for the terminating null that GetWindowTextW
                // writes. It returns the length without the null, so "abc" gets a buffer of 4 and
                // is cut back to 3.
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(fields[i])) + 1, L'\0');
                text.resize(static_cast<std::size_t>(GetWindowTextW(fields[i], text.data(), static_cast<int>(text.size()))));
                values.push_back(Narrow(text));
            }
        }
        return values;
    }

    void Browse(std::size_t field)
    {
        if (field >= fields.size() || !chooseFile || !*chooseFile)
            return;
        // The chooser gets the dialog as its owner and the line's present text, not the form's
        // first value. An empty answer leaves the line as it was.
        const std::string chosen = (*chooseFile)(dialog, form->fields[field], Values()[field]);
        if (!chosen.empty())
            SetWindowTextW(fields[field], Widen(chosen).c_str());
    }

    // Cancel skips the check. Browse ids are taken next, as everything from 300 up: id 302 is the
    // button of field 2.
    void Press(int id)
    {
        if (id == kCancel) {
            done = true;
            return;
        }
        if (id >= kFirstBrowse) {
            Browse(static_cast<std::size_t>(id - kFirstBrowse));
            return;
        }
        if (id != kOk && id != kAction)
            return;
        const Form::Values values = Values();
        // A form without a check counts as having nothing to say, so its values are accepted at
        // once.
        const std::string said = form->check ? form->check(values, id == kAction ? Form::Press::Action : Form::Press::Ok) : std::string();
        // Set even when `said` is empty, which wipes the message of an earlier press.
        SetWindowTextW(message, Widen(said).c_str());
        // An action that doesn't close the form ends here with the dialog still open, even if the
        // check was content.
        if (said.empty() && (id == kOk || form->actionCloses)) {
            result = values;
            done = true;
        }
    }
};

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* open = WindowOwner<OpenForm>(window, message, lParam);
    switch (message) {
    case WM_COMMAND:
        // BN_CLICKED is 0, which is also the high word of the commands IsDialogMessageW sends for
        // keys. Notices from edit fields and lists carry other codes and are dropped here.
        if (open && HIWORD(wParam) == BN_CLICKED)
            open->Press(LOWORD(wParam));
        return 0;
    // Not passed on to DefWindowProcW, which would destroy the window while the loop still uses
    // it; AskFormDialog destroys it after the loop.
    case WM_CLOSE:
        if (open)
            open->done = true;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

std::string ChooseFormFile(HWND owner, const FormField& field, const std::string& current)
{
    const std::wstring filters = DialogFilterText(field.filters);
    // The dialog reads its starting name from this buffer and writes the choice back into it. A
    // start that would leave no room for the terminating null is left out, and the dialog opens
    // without a name.
    std::wstring name(32768, L'\0');
    const std::wstring start = Widen(current);
    if (start.size() < name.size())
        std::copy(start.begin(), start.end(), name.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Points into `filters`, which must therefore live until the dialog returns.
    dialog.lpstrFilter = field.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
    // The dialog shows the shell's folders, which are COM objects.
    EnterComOnThisThread();
    // FALSE means cancelled or failed alike; both give "", which Browse takes as "keep the text".
    if (!GetOpenFileNameW(&dialog))
        return {};
    // Through c_str(), so the string ends at the first null and not after all 32768 characters.
    return Narrow(name.c_str());
}

std::optional<Form::Values> AskFormDialog(HWND owner, HFONT font, int dpi, const Form& form, const FormFileChooser& chooseFile)
{
    // Registered on the first call and remembered, as a class name can be registered once only.
    static const bool registered = RegisterWindowClass(kClassName, FormProcedure, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (!registered)
        return std::nullopt;
    // The layout below is in units of 1/96 inch; at 144 dpi a row of 26 becomes 39 pixels.
    const auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    constexpr int kRow = 26;
    constexpr int kFieldWidth = 184;
    // The labels' column is as wide as the widest label in the window's font, so none is
    // cut ("Controller's IP address or name"); the fields and the form follow it.
    int labelWidth = 110;
    if (HDC screen = GetDC(nullptr)) {
        const HGDIOBJ before = SelectObject(screen, font);
        for (const FormField& field : form.fields) {
            const std::wstring label = Widen(field.label);
            SIZE size{};
            GetTextExtentPoint32W(screen, label.c_str(), static_cast<int>(label.size()), &size);
            // Measured in pixels, kept in layout units: at 144 dpi a label of 210 pixels gives 140
            // + 4 = 144. The fields then start at 158 and the form is 354 wide.
            labelWidth = std::max(labelWidth, MulDiv(size.cx, 96, dpi) + 4);
        }
        SelectObject(screen, before);
        ReleaseDC(nullptr, screen);
    }
    const int fieldLeft = 10 + labelWidth + 4;
    const int kWidth = fieldLeft + kFieldWidth + 12;
    const int rows = static_cast<int>(form.fields.size());
    // The note takes two lines, enough for a list of song formats in the form's width.
    const int noteHeight = form.note.empty() ? 0 : 30;
    // Top margin, rows, note, 40 for the message and its gap, 36 for the buttons. Three rows with
    // a note make 12 + 78 + 30 + 40 + 36 = 196.
    const int clientHeight = 12 + rows * kRow + noteHeight + 40 + 36;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT outer{0, 0, scale(kWidth), scale(clientHeight)};
    // Grows the client size by caption and frame, so the controls get the whole of the computed
    // area.
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    OpenForm open;
    open.form = &form;
    open.chooseFile = &chooseFile;
    HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Widen(form.title).c_str(), style, ownerRect.left + scale(20),
                                  ownerRect.top + scale(40), outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
                                  GetModuleHandleW(nullptr), &open);
    if (!dialog)
        return std::nullopt;
    open.dialog = dialog;
    const auto child = [&](const wchar_t* type, const std::wstring& text, DWORD childStyle, int id, int x, int y, int width, int height) {
        HWND made = CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | childStyle, scale(x), scale(y), scale(width),
                                    scale(height), dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    for (int i = 0; i < rows; ++i) {
        const FormField& field = form.fields[static_cast<std::size_t>(i)];
        const int top = 12 + i * kRow;
        child(WC_STATICW, Widen(field.label), SS_LEFT, 0, 10, top + 3, labelWidth, 16);
        if (field.kind == FormField::Kind::Choice) {
            HWND list = child(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, kFirstField + i, fieldLeft, top, kFieldWidth, 200);
            for (std::size_t c = 0; c < field.choices.size(); ++c) {
                // Without CBS_SORT each item keeps its index from `choices`, which Values relies
                // on. If no choice equals the field's value, nothing is selected.
                SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(field.choices[c]).c_str()));
                if (field.choices[c] == field.value)
                    SendMessageW(list, CB_SETCURSEL, c, 0);
            }
            open.fields.push_back(list);
        } else if (field.kind == FormField::Kind::File) {
            constexpr int kBrowseWidth = 66;
            // The line gives up room for its button: 184 - 66 - 4 leaves 114, and Browse ends
            // where the other fields end.
            open.fields.push_back(child(WC_EDITW, Widen(field.value), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kFirstField + i, fieldLeft, top,
                                        kFieldWidth - kBrowseWidth - 4, 20));
            child(WC_BUTTONW, Widen(kBrowseLabel), BS_PUSHBUTTON | WS_TABSTOP, kFirstBrowse + i, fieldLeft + kFieldWidth - kBrowseWidth, top - 1,
                  kBrowseWidth, 22);
        } else {
            open.fields.push_back(child(WC_EDITW, Widen(field.value), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kFirstField + i, fieldLeft, top, kFieldWidth, 20));
        }
    }
    if (!form.note.empty())
        child(WC_STATICW, Widen(form.note), SS_LEFT | SS_NOPREFIX, 0, 10, 12 + rows * kRow, kWidth - 22, noteHeight - 2);
    const int below = 12 + rows * kRow + noteHeight;
    open.message = child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, 10, below, kWidth - 22, 36);
    const int buttons = below + 40;
    child(WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, kOk, 10, buttons, 70, 24);
    child(WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, kCancel, 86, buttons, 70, 24);
    if (!form.action.empty())
        child(WC_BUTTONW, Widen(form.action), BS_PUSHBUTTON | WS_TABSTOP, kAction, kWidth - 112, buttons, 100, 24);

    // Modal: the window waits under it, as it does under a message box.
    EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    if (!open.fields.empty())
        SetFocus(open.fields.front());
    MSG message;
    // Takes messages for all of the thread's windows, so the disabled owner still repaints.
    while (!open.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Enabled before the dialog goes; otherwise the system would find the owner disabled and might
    // activate another program's window.
    EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    SetActiveWindow(owner);
    return open.result;
}

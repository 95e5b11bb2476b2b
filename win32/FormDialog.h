#pragma once
// The window model's small forms (the network output's dialog, the music's) as a modal
// Windows dialog: a label and a field a row (a file's with Browse), the model's message under them,
// then OK, Cancel and the form's action. The face decides nothing: every press
// of OK or the action goes to the form's check, which says what to show.

#include "window/WindowView.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

// What a file's Browse asks: the name chosen for `field`, starting at `current` (what
// its line holds), or "" when the user cancels.
using FormFileChooser = std::function<std::string(HWND owner, const FormField& field, const std::string& current)>;
// The system's Open dialog, offering the field's filters.
std::string ChooseFormFile(HWND owner, const FormField& field, const std::string& current);

// The values as they stood when OK was pressed and the check had nothing to say (or the
// action, for a form whose action closes it), or nothing when the form was cancelled or
// closed. Tests answer Browse with `chooseFile`.
std::optional<Form::Values> AskFormDialog(HWND owner, HFONT font, int dpi, const Form& form, const FormFileChooser& chooseFile = ChooseFormFile);

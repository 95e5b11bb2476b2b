#pragma once
// The window model's small forms (the network output's dialog) as a modal
// Windows dialog: a label and a field a row, the model's message under them,
// then OK, Cancel and the form's action. The face decides nothing: every press
// of OK or the action goes to the form's check, which says what to show.

#include "window/WindowView.h"

#include <windows.h>

#include <optional>

// The values as they stood when OK was pressed and the check had nothing to say,
// or nothing when the form was cancelled or closed.
std::optional<Form::Values> AskFormDialog(HWND owner, HFONT font, int dpi, const Form& form);

#pragma once
// What a screen reader learns of a painted control (the grid, a lamp) through MSAA:
// the control answers WM_GETOBJECT with one of these. Name, description, role, state
// and value come from the control; where it is and what is around it, from the
// system's standard object for the window.

#include <windows.h>

#include <functional>
#include <string>

struct AccessibleFacts {
    std::wstring name;
    std::wstring description;
    long role = 0;   // ROLE_SYSTEM_...
    long state = 0;  // STATE_SYSTEM_... flags
    std::wstring value;
    // What accDoDefaultAction does, as a reader names it to its user; "" for nothing.
    std::wstring defaultAction;
};

// The parts of a control that has some (the grid's cells in view), as MSAA's simple
// elements: ids 1 to count(), no objects of their own. Asked each time a reader asks, so
// they follow scrolling and edits without being kept anywhere.
struct AccessibleParts {
    std::function<long()> count;
    std::function<AccessibleFacts(long id)> facts;
    // In the control's client coordinates.
    std::function<RECT(long id)> bounds;
    // The part under a client point, or CHILDID_SELF.
    std::function<long(POINT)> hit;
    // The part with the keyboard cursor, or CHILDID_SELF.
    std::function<long()> focused;
    // Does the default action of a part, or of the control itself (CHILDID_SELF), where
    // its facts name one. It must return at once: what may open a dialog is posted.
    std::function<void(long id)> doDefault;
};

namespace AccessibleControl {

// The answer to WM_GETOBJECT for `window`; `facts` is asked each time a reader asks.
LRESULT Answer(HWND window, WPARAM wParam, LPARAM lParam, const std::function<AccessibleFacts()>& facts,
               const AccessibleParts& parts = {});

} // namespace AccessibleControl

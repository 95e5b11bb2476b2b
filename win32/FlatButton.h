#pragma once
// The speed buttons: flat at rest, a raised edge while the mouse is over them and a
// sunken one while pressed or held down, with their picture and caption centred side
// by side. Visual styles draw no flat buttons, so these are owner drawn: the parent
// passes its WM_DRAWITEM for them on to Draw.

#include <windows.h>

#include <string>

namespace FlatButton {

// Turns an owner-drawn button into a flat one, which screen readers know by `name`;
// its text is painted only when `showsCaption`.
void Attach(HWND button, std::wstring name, bool showsCaption);
// The picture, `size` pixels square; the caller keeps it alive while it shows.
void SetGlyph(HWND button, HICON glyph, int size);
// Held down, as a two-state button is while it is on.
void SetDown(HWND button, bool down);
void Draw(const DRAWITEMSTRUCT& item);

} // namespace FlatButton

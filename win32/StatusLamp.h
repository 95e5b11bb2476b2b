#pragma once
// One status lamp: a round light, green while its channel is on and red while
// it is off, painted off screen and copied in one go so no one sees it half drawn.

#include <windows.h>

#include <string>

namespace StatusLamp {

// `name` is what a screen reader calls it: "Channel 1".
HWND Create(HWND parent, int id, const std::wstring& name);
void SetOn(HWND lamp, bool on);
bool IsOn(HWND lamp);

} // namespace StatusLamp

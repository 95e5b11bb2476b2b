#pragma once
// One status lamp: a round light, green while its channel is on and red while
// it is off, painted off screen and copied in one go so no one sees it half drawn.

#include <windows.h>

namespace StatusLamp {

HWND Create(HWND parent, int id);
void SetOn(HWND lamp, bool on);
bool IsOn(HWND lamp);

} // namespace StatusLamp

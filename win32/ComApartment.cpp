#include "win32/ComApartment.h"

#include <objbase.h>

void EnterComApartment()
{
    // Per thread, as COM's apartments are; never left, as the window's thread runs to the end.
    thread_local const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)entered;
}

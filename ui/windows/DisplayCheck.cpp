#include "ui/DisplayCheck.h"

// A Windows session always has its desktop.
bool DisplayAvailable()
{
    return true;
}

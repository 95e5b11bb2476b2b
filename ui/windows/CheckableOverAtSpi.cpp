#include "ui/CheckableOverAtSpi.h"

// Windows has no AT-SPI; its accessibility API carries the checkable state as Qt gives it.
void KeepCheckableOverAtSpi()
{
}

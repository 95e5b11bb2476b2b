#include "core/HugePageAllocator.h"

// Windows gives large pages only to a process holding the lock-pages privilege, and
// only for memory asked for as such: an ordinary block is used as it comes.
void AdviseHugePages(void*, std::size_t)
{
}

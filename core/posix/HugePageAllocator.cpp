#include "core/HugePageAllocator.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

// Smaller blocks gain nothing: a huge page is 2 MiB.
constexpr std::size_t kWorthAdvising = std::size_t{8} << 20;
constexpr std::uintptr_t kPageBytes = 4096;

} // namespace

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes)
{
    // The advice is Linux's own; elsewhere the block is used as it comes.
#ifdef MADV_HUGEPAGE
    if (bytes < kWorthAdvising)
        return;
    // Only whole pages inside the block may be advised.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPageBytes - 1);
    // Only a hint: where huge pages are off, the block works as it is.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

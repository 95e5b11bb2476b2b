#pragma once
// An allocator for blocks that may hold hundreds of megabytes, such as the channel
// bits of a long sequence. On Linux it asks for huge pages for such a block:
// filling a fresh block one small page at a time can cost more than reading the
// whole pattern file that fills it.

#include <cstddef>
#include <memory>

// Hints that [block, block + bytes) will be filled soon and is best held in huge pages.
void AdviseHugePages(void* block, std::size_t bytes);

template <typename T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        T* block = std::allocator<T>().allocate(count);
        AdviseHugePages(block, count * sizeof(T));
        return block;
    }
    void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>().deallocate(block, count); }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

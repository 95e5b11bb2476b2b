#pragma once
// A value one thread writes and another reads without either ever waiting on the
// other: the writer never blocks, and a reader that overlapped a write reads again.
// For the song's clock, which the audio thread updates after every period and the
// output thread reads before every step.
//
// Why it holds: the writer makes the count odd, stores each word with release, and
// makes the count even again with release. A reader takes the count (acquire), each
// word (acquire), and the count again, and keeps the words only when both counts are
// the same even number. A word of a later write, read with acquire, brings the odd
// count stored before it, so the second count differs; a count that is even and the
// same both times was stored after every word of its write, which the first acquire
// brings. The words are atomics themselves, so an overlapping read is a retry, never
// a race (and no fences, which ThreadSanitizer cannot follow).

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
class SeqLocked {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr std::size_t kWords = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

public:
    explicit SeqLocked(const T& value = T{}) { Store(value); }

    // One thread only.
    void Store(const T& value)
    {
        std::array<std::uint64_t, kWords> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint32_t count = count_.load(std::memory_order_relaxed);
        count_.store(count + 1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < kWords; ++i)
            words_[i].store(words[i], std::memory_order_release);
        count_.store(count + 2, std::memory_order_release);
    }

    // Any thread. False, leaving `value` alone, when every try overlapped a write: a
    // reader of a higher priority must not spin on a writer it keeps from running, so it
    // goes on with the value it read last.
    bool TryLoad(T& value, int tries = 4) const
    {
        std::array<std::uint64_t, kWords> words{};
        for (int i = 0; i < tries; ++i) {
            const std::uint32_t before = count_.load(std::memory_order_acquire);
            if ((before & 1U) != 0)
                continue;
            for (std::size_t w = 0; w < kWords; ++w)
                words[w] = words_[w].load(std::memory_order_acquire);
            if (count_.load(std::memory_order_relaxed) == before) {
                std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
                return true;
            }
        }
        return false;
    }

private:
    std::atomic<std::uint32_t> count_{0};
    std::array<std::atomic<std::uint64_t>, kWords> words_{};
};

#pragma once
// Waits until a condition set by another thread holds. The limit only stops a
// test that would otherwise hang; it is never a measure of speed.

#include <chrono>
#include <thread>

template <typename Condition>
bool Eventually(Condition holds, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

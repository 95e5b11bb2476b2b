#pragma once
// Where the grid goes as the window catches up with playback, and when. Steps of 20 ms
// and longer are followed at every catch-up, so every step shows with the grid under it.
// Shorter steps come a frame's worth at a time, and scrolling the grid at every frame
// repaints nearly all of it; there the grid follows at most kFollowFrame apart (30 times
// a second) while the lamps and the red bar go on changing with every frame. A scroll
// held back is not lost: the next catch-up goes on from where it would have put the grid.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class GridFollower {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kEveryCatchUpFrom{20};
    static constexpr std::chrono::milliseconds kFollowFrame{33};

    explicit GridFollower(Clock now = std::chrono::steady_clock::now);

    struct Played {
        int previousStep = 0;
        std::uint32_t stepsSince = 0;
        int latestStep = 0;
        int stepCount = 0;
        std::chrono::milliseconds interval{1};
    };
    // After a catch-up, with the grid's top row as it stands: the top row to scroll to
    // now, or nothing (where it stays, or where it goes later). `last` is the catch-up
    // when playing stops, which puts the grid where it belongs whatever the pace.
    std::optional<int> TopRowAfter(int shownTopRow, const Played& played, bool last = false);
    // A new run: nothing held back.
    void Reset() { held_.reset(); }

private:
    struct Held {
        int topRow = 0;    // where the grid would be now
        int shownTop = 0;  // where it stood when the scroll was held back
    };

    Clock now_;
    std::optional<Held> held_;
    std::optional<std::chrono::steady_clock::time_point> scrolledAt_;
};

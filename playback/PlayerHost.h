#pragma once
// What the player needs from the window it plays in: the port, the lamps and the
// grid. Tests and benchmarks stand in for the window with hosts of their own.

#include <cstdint>

class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    virtual void PortWrite(std::uint8_t value) = 0;
    virtual void RefreshStatus() = 0;
    virtual void RepaintGrid() = 0;
    virtual void ScrollGridToTop() = 0;
    virtual void ScrollGridLineDown() = 0;
};

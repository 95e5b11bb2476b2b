#pragma once
// Which controls the window offers in each mode. While the steps play their
// count is held (the output thread reads them where they lie), so everything
// that replaces or resizes the sequence, changes the port or the song, waits for OFF;
// the grid, Invert, Fill and Save stay, since they only change or read cells.

#include <array>
#include <cstddef>

enum class WindowMode { Stopped, Playing };

enum class Control {
    PortList,
    Open,
    Save,
    Invert,
    Fill,
    AddStep,
    RemoveStep,
    Music,
    Examples,
    OnOff,
    Interval,
    Grid,
    About,
    Exit,
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::Exit) + 1;

struct ControlStates {
    WindowMode mode = WindowMode::Stopped;
    std::array<bool, kControlCount> enabled{};

    bool Enabled(Control control) const { return enabled[static_cast<std::size_t>(control)]; }
    bool Playing() const { return mode == WindowMode::Playing; }
    // The start/stop button names what a press does next.
    const char* OnOffCaption() const { return Playing() ? "OFF" : "ON"; }
};

// The one place the mode decides what is enabled.
ControlStates ControlsFor(WindowMode mode);

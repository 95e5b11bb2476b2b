/*
 * Starts with every control enabled and switches six off while playing, so a control added to the
 * enum stays usable during playback unless listed.
 */
#include "window/ControlStates.h"

ControlStates ControlsFor(WindowMode mode)
{
    ControlStates states{mode, {}};
    states.enabled.fill(true);
    if (mode == WindowMode::Playing) {
        for (const Control locked : {Control::PortList, Control::Open, Control::AddStep, Control::RemoveStep, Control::Examples,
                                      Control::Music})
            states.enabled[static_cast<std::size_t>(locked)] = false;
    }
    return states;
}

/*
 * Pins which controls can be used while stopped and while playing. ControlsFor turns a WindowMode
 * into a ControlStates, which is then asked about each control and for the on/off button's
 * caption. One table holds both modes side by side.
 */
#include "window/ControlStates.h"

#include <gtest/gtest.h>

TEST(ControlStates, PlayingLocksWhatWouldResizeTheStepsOrChangeThePort)
{
    // What stays usable in each mode, control by control.
    struct Case {
        Control control;
        bool whileStopped;
        bool whilePlaying;
    };
    const Case cases[] = {
        {Control::PortList, true, false}, {Control::Open, true, false},     {Control::AddStep, true, false},
        {Control::RemoveStep, true, false}, {Control::Examples, true, false}, {Control::Save, true, true},
        {Control::Invert, true, true},    {Control::Fill, true, true},      {Control::OnOff, true, true},
        {Control::Interval, true, true},  {Control::Grid, true, true},      {Control::About, true, true},
        {Control::Exit, true, true},      {Control::Music, true, false},
    };
    // Stops the test when a control is added without a row here, before the loop could pass
    // without it.
    ASSERT_EQ(std::size(cases), kControlCount) << "every control has its row";
    const ControlStates stopped = ControlsFor(WindowMode::Stopped);
    const ControlStates playing = ControlsFor(WindowMode::Playing);
    for (const Case& c : cases) {
        EXPECT_EQ(stopped.Enabled(c.control), c.whileStopped) << static_cast<int>(c.control);
        EXPECT_EQ(playing.Enabled(c.control), c.whilePlaying) << static_cast<int>(c.control);
    }
    // The caption names what a press will do, not the present state: a stopped window shows "ON".
    EXPECT_STREQ(stopped.OnOffCaption(), "ON");
    EXPECT_STREQ(playing.OnOffCaption(), "OFF");
}

// A replay script as play input: held keys, presses on the first frame of
// a FRAMES line only, the pointer's flick at release, joystick axes and buttons.
#include <gtest/gtest.h>

#include "ReplayScript.h"
#include "ScriptInput.h"

namespace {

std::vector<PlayInput> inputsOf(const std::string &text)
{
    ReplayScript script;
    std::string error;
    EXPECT_TRUE(parseReplayScript(text, script, error)) << error;
    std::vector<PlayInput> inputs;
    EXPECT_TRUE(scriptToInputs(script, inputs, error)) << error;
    return inputs;
}

}  // namespace

TEST(ScriptInput, HeldKeysAndTheirPressesFrameByFrame)
{
    const std::vector<PlayInput> in = inputsOf("FRAMES 2 d\nFRAMES 3 q left\nFRAMES 1 q\nFRAMES 1 e r\nFRAMES 1\n");
    ASSERT_EQ(8u, in.size());
    struct Want {
        uint8_t held, pressed;
    } want[] = {
        {kHeldRight, 0},
        {kHeldRight, 0},
        {kHeldRewind | kHeldLeft, kPressRewind},  // q went down
        {kHeldRewind | kHeldLeft, 0},
        {kHeldRewind | kHeldLeft, 0},
        {kHeldRewind, 0},  // q still held: no new press
        {kHeldForward, kPressForward | kPressResume},
        {0, 0},
    };
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(want[i].held, in[i].held) << i;
        EXPECT_EQ(want[i].pressed, in[i].pressed) << i;
    }
}

TEST(ScriptInput, PointerReleaseIsAFlickOfTheDrag)
{
    // A press and a release without a press before it: only the first is a flick.
    const std::vector<PlayInput> in =
        inputsOf("DOWN 400 300\nFRAMES 1\nMOVE 500 100\nUP 450 200\nFRAMES 2\nUP 10 10\nFRAMES 1\n");
    ASSERT_EQ(4u, in.size());
    EXPECT_EQ(0, in[0].pressed);
    EXPECT_EQ(kPressFlick, in[1].pressed);
    EXPECT_EQ(50, in[1].flick[0]);
    EXPECT_EQ(-100, in[1].flick[1]);
    EXPECT_EQ(0, in[2].pressed);
    EXPECT_EQ(0, in[2].flick[0]);
    EXPECT_EQ(0, in[3].pressed);
}

TEST(ScriptInput, JoystickAxesAreQuantisedAndButtonsPressOnce)
{
    const std::vector<PlayInput> in = inputsOf("AXIS 0 -1\nAXIS 3 0.5\nBUTTON 5 1\nBUTTON 4 1\nFRAMES 2\n"
                                               "BUTTON 4 0\nBUTTON 6 1\nBUTTON 7 1\nFRAMES 1\nBUTTON 5 0\nFRAMES 1\n");
    ASSERT_EQ(4u, in.size());
    EXPECT_EQ(-32767, in[0].axes[kAxisMoveX]);
    EXPECT_EQ(0, in[0].axes[kAxisMoveY]);
    EXPECT_EQ(16384, in[0].axes[kAxisJumpY]);
    EXPECT_EQ(kPressJoyJump | kPressRewind, in[0].pressed);
    EXPECT_EQ(kHeldRewind, in[0].held);
    EXPECT_EQ(0, in[1].pressed);
    EXPECT_EQ(kPressForward | kPressResume, in[2].pressed);  // jump still held: no new press
    EXPECT_EQ(kHeldForward, in[2].held);
    EXPECT_EQ(0, in[3].pressed);
}

// The replay tool writes a replay's inputs back as an input script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ReplayText.h"
#include "play/ReplayFile.h"

namespace {

PlayInput in(uint8_t held, uint8_t pressed = 0)
{
    PlayInput i;
    std::memset(&i, 0, sizeof i);
    i.held = held;
    i.pressed = pressed;
    return i;
}

PlayInput flick(uint8_t held, int16_t dx, int16_t dy)
{
    PlayInput i = in(held, kPressFlick);
    i.flick[0] = dx;
    i.flick[1] = dy;
    return i;
}

PlayInput stick(int16_t moveX, uint8_t pressed = 0)
{
    PlayInput i = in(0, pressed);
    i.axes[kAxisMoveX] = moveX;
    return i;
}

Replay replayOf(std::initializer_list<PlayInput> frames, uint16_t flags = 0)
{
    Replay r;
    r.levelChecksum = 5;
    r.logicVersion = 1;
    r.flags = flags;
    r.frames = frames;
    return r;
}

}  // namespace

TEST(ReplayText, KeysFlicksAndTheJoystickBecomeScriptLines)
{
    const PlayInput d = in(kHeldRight), a = in(kHeldLeft), q = in(kHeldRewind);
    std::string text, error;
    ASSERT_TRUE(replayToScript(replayOf({d, d, flick(kHeldRight, 212, -212), a, a, a, in(kHeldRewind, kPressRewind), q,
                                         q, q, q, in(0, kPressResume), in(0), in(0)}),
                               text, error))
        << error;
    EXPECT_EQ("# level checksum 5, logic version 1, 60 frames a second\n"
              "FRAMES 2 d\nDOWN 294 346\nMOVE 506 134\nUP 506 134\nFRAMES 1 d\nFRAMES 3 a\nFRAMES 5 q\n"
              "FRAMES 1 r\nFRAMES 2\n",
              text);

    ASSERT_TRUE(replayToScript(replayOf({stick(16384), stick(16384), stick(16384, kPressJoyJump), stick(-32767)},
                                        kReplayJoystick),
                               text, error))
        << error;
    EXPECT_EQ("# level checksum 5, logic version 1, 60 frames a second\n"
              "AXIS 0 0\nAXIS 0 0.500015\nFRAMES 2\nBUTTON 5 1\nFRAMES 1\nBUTTON 5 0\nAXIS 0 -1.000000\nFRAMES 1\n",
              text);
}

TEST(ReplayText, RefusesInputsNoScriptGives)
{
    struct Case {
        const char *name;
        Replay replay;
    } cases[] = {
        {"rewind pressed while held", replayOf({in(kHeldRewind, kPressRewind), in(kHeldRewind, kPressRewind)})},
        {"rewind key down without the press", replayOf({in(0), in(kHeldRewind)})},
        {"forward pressed without the key", replayOf({in(0, kPressForward)})},
        {"resume on two frames in a row", replayOf({in(0, kPressResume), in(0, kPressResume)})},
        {"flick drag without the press", [] {
             Replay r = replayOf({flick(0, 3, 4)});
             r.frames[0].pressed = 0;
             return r;
         }()},
        {"flick wider than the screen", replayOf({flick(0, 900, 0)})},
        {"axis without the joystick", replayOf({stick(100)})},
        {"jump without the joystick", replayOf({in(0, kPressJoyJump)})},
        {"axis at -32768", replayOf({stick(-32768)}, kReplayJoystick)},
        {"a cheat", replayOf({in(0)}, kReplayCheatGravity)},
        {"on-screen arrows", replayOf({in(0)}, kReplayOnscreen)},
        {"sensitivity 80", [] { Replay r = replayOf({in(0)}); r.sensitivity = 80; return r; }()},
    };
    for (const Case &c : cases) {
        std::string text, error;
        EXPECT_FALSE(replayToScript(c.replay, text, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

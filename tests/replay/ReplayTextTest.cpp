// The replay tool writes a replay's inputs back as an input script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ReplayScript.h"
#include "ReplayText.h"
#include "ScriptInput.h"
#include "play/ReplayFile.h"

namespace {

// A zeroed input with only the held and pressed bits set.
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

// Sets only the move-X axis, the one the joystick lines of a script drive here.
PlayInput stick(int16_t moveX, uint8_t pressed = 0)
{
    PlayInput i = in(0, pressed);
    i.axes[kAxisMoveX] = moveX;
    return i;
}

// Checksum 5 and logic version 1 show up in the script's header comment, as the expected text
// below confirms.
Replay replayOf(std::initializer_list<PlayInput> frames, uint16_t flags = 0)
{
    Replay r;
    r.levelChecksum = 5;
    r.logicVersion = 1;
    r.flags = flags;
    r.frames = frames;
    return r;
}

// The inputs the script gives when the replay tool plays it.
std::vector<PlayInput> playedBack(const std::string &text)
{
    ReplayScript script;
    std::vector<PlayInput> inputs;
    std::string error;
    EXPECT_TRUE(parseReplayScript(text, script, error) && scriptToInputs(script, inputs, error)) << error;
    return inputs;
}

}  // namespace

TEST(ReplayText, ScriptLinesPlayBackToTheSameInputs)
{
    const PlayInput d = in(kHeldRight), a = in(kHeldLeft), q = in(kHeldRewind), e = in(kHeldForward);
    const Replay keys = replayOf({d, d, flick(kHeldRight, 212, -212), a, a, a, in(kHeldRewind, kPressRewind), q, q,
                                  in(kHeldForward, kPressForward), e, in(0, kPressResume), in(0), in(0, kPressResume),
                                  flick(0, -800, 480), flick(0, 0, 0), in(kHeldLeft | kHeldRight)});
    const Replay joystick =
        replayOf({stick(16384), stick(16384), stick(16384, kPressJoyJump), stick(-32767), stick(-32767, kPressJoyJump),
                  stick(0), in(kHeldRewind, kPressRewind), stick(1, kPressJoyJump | kPressFlick)},
                 kReplayJoystick);
    std::string text, error;
    ASSERT_TRUE(replayToScript(keys, text, error)) << error;
    // Equal neighbouring frames merge into one FRAMES line with their key letters. A flick becomes
    // DOWN, MOVE and UP whose difference is the drag: from 294 346 to 506 134 is (212, -212). The
    // flick frame keeps its held d, and the next FRAMES 1 d continues it.
    EXPECT_EQ("# level checksum 5, logic version 1, 60 frames a second\n"
              "FRAMES 2 d\nDOWN 294 346\nMOVE 506 134\nUP 506 134\nFRAMES 1 d\nFRAMES 3 a\nFRAMES 3 q\n"
              "FRAMES 2 e\nFRAMES 1 r\nFRAMES 1\nFRAMES 1 r\n"
              "DOWN 800 0\nMOVE 0 480\nUP 0 480\nFRAMES 1\nDOWN 400 240\nMOVE 400 240\nUP 400 240\nFRAMES 1\n"
              "FRAMES 1 a d\n",
              text);
    // Both the keyboard and the joystick replay must come back frame for frame. Only the keyboard
    // script is checked as exact text.
    for (const Replay *r : {&keys, &joystick}) {
        ASSERT_TRUE(replayToScript(*r, text, error)) << error;
        const std::vector<PlayInput> back = playedBack(text);
        ASSERT_EQ(r->frames.size(), back.size()) << text;
        for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(r->frames[i] == back[i]) << "frame " << i << "\n" << text;
    }
}

// replayToScript refuses any input sequence or header setting that script lines cannot reproduce,
// and it fills in the error each time.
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
        {"flick drag without the press",
         [] {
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
        {"sensitivity 80",
         [] {
             Replay r = replayOf({in(0)});
             r.sensitivity = 80;
             return r;
         }()},
    };
    for (const Case &c : cases) {
        std::string text, error;
        EXPECT_FALSE(replayToScript(c.replay, text, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// A replay's inputs written back as an input script (README.md), so that
// playing the script gives the same input frame by frame.
#pragma once

#include <string>

struct Replay;

// The script of `replay`. Keys: a and d steer, q and e hold rewind and
// forward (pressed the frame they go down), r is held the one frame a
// resume is pressed. A flick is a pointer drag of its size released before
// its frame; joystick axes are AXIS lines and its jump a press of button 5.
// False, with `error` naming the first frame, when the inputs cannot come
// from a script: a press without its key going down (or the other way
// round), presses on two frames in a row, joystick input in a run without
// the joystick, settings a script cannot choose (cheats, on-screen arrows,
// a sensitivity other than 100).
bool replayToScript(const Replay &replay, std::string &text, std::string &error);

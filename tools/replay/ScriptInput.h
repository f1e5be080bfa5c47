// A replay script turned into the play input of each frame: held keys give
// held bits, key-down edges of q / e / r give presses, a pointer press,
// moves and release give a flick at the release, AXIS and BUTTON lines set
// the joystick's axes and buttons (jump, rewind, forward, resume).
#pragma once

#include <string>
#include <vector>

#include "ReplayScript.h"
#include "play/PlayInput.h"

// Joystick button numbers a script uses (the game's default mapping).
enum ScriptButton {
    kScriptBtnRewind = 4,
    kScriptBtnJump = 5,
    kScriptBtnForward = 6,
    kScriptBtnResume = 7,
};

// One PlayInput per frame of the script; false with a message when a
// command cannot be turned into input.
bool scriptToInputs(const ReplayScript &script, std::vector<PlayInput> &inputs, std::string &error);

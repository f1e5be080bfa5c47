/*
 * Builds one PlayInput per scripted frame by replaying the script's commands into a ScriptState.
 * Pointer, AXIS and BUTTON commands only change that state. Each FRAMES line then reads it,
 * turning held keys and buttons into held bits and key or button edges into presses, and emits its
 * frames. Afterwards the state keeps that line's keys and buttons as the baseline for the next
 * line's edges and clears the waiting presses.
 */
#include "ScriptInput.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys of the play, as a script names them.
enum PlayKeyCode {
    kCodeLeft = kScriptKeyLeft,
    kCodeRight = kScriptKeyRight,
    kCodeSteerLeft = 'a',
    kCodeSteerRight = 'd',
    kCodeRewind = 'q',
    kCodeForward = 'e',
    kCodeResume = 'r',
};

bool holds(const std::vector<int> &keys, int code) { return std::find(keys.begin(), keys.end(), code) != keys.end(); }

uint8_t heldBits(const std::vector<int> &keys, const bool *buttons)
{
    uint8_t held = 0;
    // Steering accepts the letter or the arrow key; rewind and forward also follow joystick
    // buttons 4 and 6.
    if (holds(keys, kCodeSteerLeft) || holds(keys, kCodeLeft)) held |= kHeldLeft;
    if (holds(keys, kCodeSteerRight) || holds(keys, kCodeRight)) held |= kHeldRight;
    if (holds(keys, kCodeRewind) || buttons[kScriptBtnRewind]) held |= kHeldRewind;
    if (holds(keys, kCodeForward) || buttons[kScriptBtnForward]) held |= kHeldForward;
    return held;
}

int16_t quantise(float value)
{
    // Values are clamped first: 0.5 gives lround(16383.5) = 16384, and -1.2 gives -32767.
    value = value < -1 ? -1 : (value > 1 ? 1 : value);
    return (int16_t)std::lround(value * 32767);
}

// What the script has set up to the next frame.
struct ScriptState {
    std::vector<int> keys;  // held keys
    float axes[8] = {};
    bool buttons[16] = {};
    bool buttonsBefore[16] = {};  // at the last frame
    bool pointerDown = false;
    int down[2] = {0, 0};
    uint8_t pressed = 0;  // presses waiting for the next frame
    int16_t flick[2] = {0, 0};
};

void apply(ScriptState &s, const ReplayCommand &c)
{
    switch (c.kind) {
    case ReplayCommand::PointerDown:
        s.pointerDown = true;
        s.down[0] = c.a;
        s.down[1] = c.b;
        break;
    case ReplayCommand::PointerUp:
        // A release without a press is ignored; the flick is the release point minus the press
        // point, and a later drag before the same frame replaces it.
        if (!s.pointerDown) break;
        s.pointerDown = false;
        s.pressed |= kPressFlick;
        s.flick[0] = (int16_t)(c.a - s.down[0]);
        s.flick[1] = (int16_t)(c.b - s.down[1]);
        break;
    case ReplayCommand::Axis:
        s.axes[c.a] = c.value;
        break;
    case ReplayCommand::Button:
        s.buttons[c.a] = c.b != 0;
        break;
    // Moves do not change the flick; only the press and release points count.
    case ReplayCommand::PointerMove:
    case ReplayCommand::Frames:
        break;
    }
}

// Presses of the first frame of a FRAMES line: keys that went down and
// joystick buttons that went down.
uint8_t edges(const ScriptState &s, const std::vector<int> &keys)
{
    uint8_t pressed = 0;
    // Keys are compared with the previous FRAMES line's keys, so FRAMES 2 then FRAMES 3 q presses
    // rewind on the first of the three frames only.
    auto wentDown = [&](int code) { return holds(keys, code) && !holds(s.keys, code); };
    auto buttonDown = [&](int index) { return s.buttons[index] && !s.buttonsBefore[index]; };
    if (wentDown(kCodeRewind) || buttonDown(kScriptBtnRewind)) pressed |= kPressRewind;
    if (wentDown(kCodeForward) || buttonDown(kScriptBtnForward)) pressed |= kPressForward;
    if (wentDown(kCodeResume) || buttonDown(kScriptBtnResume)) pressed |= kPressResume;
    if (buttonDown(kScriptBtnJump)) pressed |= kPressJoyJump;
    return pressed;
}

}  // namespace

bool scriptToInputs(const ReplayScript &script, std::vector<PlayInput> &inputs, std::string &error)
{
    inputs.clear();
    ScriptState s;
    for (const ReplayCommand &c : script.commands) {
        if (c.kind != ReplayCommand::Frames) {
            apply(s, c);
            continue;
        }
        if (c.count <= 0) {
            error = "a FRAMES line without frames";
            return false;
        }
        PlayInput input = {};
        input.held = heldBits(c.keys, s.buttons);
        // Flick presses waiting since the last FRAMES line join this line's edges.
        input.pressed = (uint8_t)(s.pressed | edges(s, c.keys));
        input.flick[0] = s.flick[0];
        input.flick[1] = s.flick[1];
        // Script axes 4 to 7 can be set but never reach the input.
        const int mapped[kPlayAxisCount] = {0, 1, 2, 3};  // move x, y, jump x, y
        for (int i = 0; i < kPlayAxisCount; ++i) input.axes[i] = quantise(s.axes[mapped[i]]);
        inputs.push_back(input);
        // The remaining count - 1 frames repeat the held bits and axes without presses or flick.
        input.pressed = 0;
        input.flick[0] = input.flick[1] = 0;
        inputs.insert(inputs.end(), (size_t)c.count - 1, input);
        s.keys = c.keys;
        std::copy(s.buttons, s.buttons + 16, s.buttonsBefore);
        s.pressed = 0;
        s.flick[0] = s.flick[1] = 0;
    }
    return true;
}

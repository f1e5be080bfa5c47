// What the player does to the play in one logic frame: plain data that the
// live screen fills from keys, buttons, pointer and joystick, and that a
// replay stores and feeds back. The play logic reads nothing else, so the
// same inputs give the same frames.
#pragma once

#include <cstdint>

// Controls held during the frame.
enum PlayHeld : uint8_t {
    kHeldLeft = 1,     // A, Left or the on-screen left arrow
    kHeldRight = 2,    // D, Right or the on-screen right arrow
    kHeldRewind = 4,   // Q, the rewind button or the joystick's rewind button
    kHeldForward = 8,  // E, the forward button or the joystick's forward button
};

// Things that happened since the previous frame, applied before it runs.
enum PlayPress : uint8_t {
    kPressRewind = 1,    // rewind started
    kPressForward = 2,   // step forward started (only while rewound)
    kPressResume = 4,    // resume live play
    kPressFlick = 8,     // a pointer flick was released; its drag is in `flick`
    kPressJoyJump = 16,  // the joystick's jump button went down
};

// Joystick (or tilt) axes as the play reads them; an axis value v in -1..1
// is stored as round(v * 32767).
enum PlayAxis { kAxisMoveX, kAxisMoveY, kAxisJumpX, kAxisJumpY, kPlayAxisCount };

struct PlayInput {
    uint8_t held;                  // PlayHeld bits
    uint8_t pressed;               // PlayPress bits
    int16_t axes[kPlayAxisCount];  // 0 without a joystick
    int16_t flick[2];              // drag of the released flick, screen pixels
};

inline bool operator==(const PlayInput &a, const PlayInput &b)
{
    return a.held == b.held && a.pressed == b.pressed && a.flick[0] == b.flick[0] && a.flick[1] == b.flick[1] &&
           a.axes[0] == b.axes[0] && a.axes[1] == b.axes[1] && a.axes[2] == b.axes[2] && a.axes[3] == b.axes[3];
}
inline bool operator!=(const PlayInput &a, const PlayInput &b) { return !(a == b); }

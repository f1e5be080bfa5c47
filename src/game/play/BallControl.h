// Ball control: steering by keys, on-screen arrows and joystick axes, the
// jump charge and the flick jump (touch and joystick), the tile effects
// under the ball (boosters, one-way walls, portals) and the portal transit.
// Plain logic on the ball's body; the play logic calls it once per live frame.
#pragma once

#include "play/BallBody.h"

struct PlayEvents;
struct Scoring;

// A ball passing through a portal pair: it shrinks into the entry, then
// grows out of the exit, keeping its velocity.
struct PortalTransit {
    float t;         // 0 = none; runs from 0.01 to 2 in steps of 0.05
    int pair;        // 0..2, -1 = none
    float entry[2];  // centre of the entry cell
    float exit[2];   // centre of the exit cell
};

struct PlayControls {
    float keySteer;         // key / arrow steering, -0.2..0.2
    float sensitivity;      // `sensitivity` / 100
    bool joystickControl;   // steering and flicks from the joystick's axes
    bool onscreenControls;  // the `onscreen` setting
    bool twoAxisControl;    // gravity switched off: tilt moves vertically too
    bool dragActive;        // a flick gesture is running (drawn as arrows)
    float dragOrigin[2];    // screen point where it started
    float dragPoint[2];     // last screen point
    float jumpCharge;       // 0..1; a jump needs exactly 1
    PortalTransit transit;
    int exitPortal[3][2];  // cells of the exit portals (ids 23, 24, 25); -1 when absent
    bool pogostep;         // cheat: the charge grows 0.05 per frame
};

// Defaults (as with an empty settings file).
void initControls(PlayControls &controls);

// Steering of one live frame: keys / arrows, then the move axes (x, y in
// -1..1; null: none) unless the on-screen controls are on.
void steerBall(PlayControls &controls, BallBody &ball, bool leftHeld, bool rightHeld, const float *moveAxes);
// The charge of one live frame.
void updateJumpCharge(PlayControls &controls, const BallBody &ball);
// The impulse of a flick of `dx`, `dy` pixels: nothing (false) unless its
// length exceeds 50 and the charge is exactly 1. Resets jumpFrames and the charge.
bool flickImpulse(PlayControls &controls, BallBody &ball, Scoring &scoring, float dx, float dy);
// The joystick flick of one frame: the jump stick (x, y in -1..1) sets the
// drag, a new press of the jump button jumps.
bool joystickFlick(PlayControls &controls, BallBody &ball, Scoring &scoring, const float *jumpAxes, bool jumpPressed);

// The effect of the tile under the ball; true when one fired (it then also
// clears airFrames and jumpFrames). Portal entries start a transit.
bool applyTileEffect(PlayControls &controls, BallBody &ball, const PlayGrid &grid, Scoring &scoring,
                     PlayEvents *events);
// One frame of a running transit (instead of the ball step).
void stepTransit(PortalTransit &transit, BallBody &ball);

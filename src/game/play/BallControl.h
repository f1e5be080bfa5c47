// Ball control: steering by keys, on-screen arrows and joystick axes, the
// jump charge and the flick jump (touch and joystick), the tile effects
// under the ball (boosters, one-way walls, portals), the portal transit and
// the camera that follows the ball. Everything here runs inside the play
// state's live update.
#pragma once

#include "render/Renderer.h"

class GBall;
class TileMap;
struct InputDevice;
struct MapCamera;
class MapView;
struct Scoring;
struct SettingsStore;
struct Sound;

// Joystick 0's button and axis indices (section `control` of the settings).
struct JoyMapping {
    int btnJump;      // joyBtnJump [5]
    int btnRevBack;   // joyBtnRevBack [4]
    int btnRevFwd;    // joyBtnRevFwd [6]
    int btnPlay;      // joyBtnPlay [7]
    int btnPause;     // joyBtnPause [9]
    int axMoveX;      // joyAxMoveX [0]
    int axMoveY;      // joyAxMoveY [1]
    int axJumpX;      // joyAxJumpX [2]
    int axJumpY;      // joyAxJumpY [3]
};

// A ball passing through a portal pair: it shrinks into the entry, then
// grows out of the exit, keeping its velocity.
struct PortalTransit {
    float t;          // 0 = none; runs from 0.01 to 2 in steps of 0.05
    int pair;         // 0..2, -1 = none
    float entry[2];   // centre of the entry cell
    float exit[2];    // centre of the exit cell
};

struct PlayControls {
    float keySteer;           // key / arrow steering, -0.2..0.2
    float sensitivity;        // `sensitivity` / 100
    JoyMapping joy;
    bool joystickControl;     // joystick 0 has more than 3 axes and `onscreen` is off
    bool onscreenControls;    // the `onscreen` setting
    bool twoAxisControl;      // gravity switched off: tilt moves vertically too
    bool dragActive;          // a flick gesture is running
    float dragOrigin[2];      // screen point where it started
    float dragPoint[2];       // last screen point
    bool flickLatch;          // joyBtnJump was down last frame
    float jumpCharge;         // 0..1; a jump needs exactly 1
    float jumpDisplay;        // displayed charge, follows jumpCharge
    Colour jumpColour;        // charging red .. ready green
    PortalTransit transit;
    int exitPortal[3][2];     // cells of the exit portals (ids 23, 24, 25); -1 when absent
    bool pogostep;            // cheat: the charge grows 0.05 per frame
};

// Defaults (as with an empty settings file).
void initControls(PlayControls &controls);
// Reads `sensitivity`, `onscreen` and the joystick keys of section `control`.
void readControlSettings(PlayControls &controls, SettingsStore &store);

// Steering of one live frame: keys / arrows, then the move axes of `joystick`
// (null: no joystick) unless the on-screen controls are on.
void steerBall(PlayControls &controls, GBall &ball, bool leftHeld, bool rightHeld, const InputDevice *joystick);
// The charge of one live frame and its display.
void updateJumpCharge(PlayControls &controls, const GBall &ball);
// The impulse of a flick of `dx`, `dy` pixels: nothing (false) unless its
// length exceeds 50 and the charge is exactly 1. Resets jumpFrames and the charge.
bool flickImpulse(PlayControls &controls, GBall &ball, Scoring &scoring, float dx, float dy);
// The touch flick at pointer release: the impulse of dragPoint - dragOrigin,
// with the jump sound at volume min(1, L / 200).
bool touchFlick(PlayControls &controls, GBall &ball, Scoring &scoring, Sound *jumpSound);
// The joystick flick of one frame: the jump stick sets the drag, a new press
// of joyBtnJump jumps (no sound).
bool joystickFlick(PlayControls &controls, GBall &ball, Scoring &scoring, const InputDevice &joystick);

// The effect of the tile under the ball; true when one fired (it then also
// clears airFrames and jumpFrames). Portal entries start a transit.
bool applyTileEffect(PlayControls &controls, GBall &ball, TileMap &map, Scoring &scoring, Sound *portalSound);
// One frame of a running transit (instead of the ball step).
void stepTransit(PortalTransit &transit, GBall &ball);

// The camera of one live frame, before the step: it leads the ball in its
// direction of motion and zooms out with speed; `playerZoom` (1: at least
// 12 x 7 tiles on 800 x 480) scales the view on top. View only: nothing of
// the play reads the camera.
void updateCamera(MapView &view, const GBall &ball, int rewindMode, float playerZoom = 1.0f);

// The player's own zoom in play: its range and the factor of one step.
const float kPlayerZoomMin = 0.75f, kPlayerZoomMax = 1.4f, kPlayerZoomStep = 1.1f;
// Keeps the translation inside [-3200, 0] on x and y.
void clampCamera(MapCamera &camera);

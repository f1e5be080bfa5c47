// The live play screen's side of the controls: the joystick's button and
// axis numbers from the settings, and the camera that follows the ball.
// View and devices only; the play logic reads nothing of it.
#pragma once

struct BallBody;
struct MapCamera;
class MapView;
class TileMap;
struct SettingsStore;

// Joystick 0's button and axis indices (section `control` of the settings).
struct JoyMapping {
    int btnJump;     // joyBtnJump [5]
    int btnRevBack;  // joyBtnRevBack [4]
    int btnRevFwd;   // joyBtnRevFwd [6]
    int btnPlay;     // joyBtnPlay [7]
    int btnPause;    // joyBtnPause [9]
    int axMoveX;     // joyAxMoveX [0]
    int axMoveY;     // joyAxMoveY [1]
    int axJumpX;     // joyAxJumpX [2]
    int axJumpY;     // joyAxJumpY [3]
};

const JoyMapping kDefaultJoyMapping = {5, 4, 6, 7, 9, 0, 1, 2, 3};

// Reads the joystick keys of section `control`; returns `sensitivity` and
// `onscreen` through the pointers.
void readControlSettings(JoyMapping &joy, int *sensitivity, bool *onscreen, SettingsStore &store);

// An axis value in -1..1 as the play input stores it: round(v x 32767).
short quantiseAxis(float value);

// The camera of one live frame, before the step: it leads the ball in its
// direction of motion and zooms out with speed; `playerZoom` (1: at least
// 12 x 7 tiles on 800 x 480) scales the view on top.
void updateCamera(MapView &view, const BallBody &ball, int rewindMode, float playerZoom = 1.0f);

// The player's own zoom in play: its range and the factor of one step.
const float kPlayerZoomMin = 0.75f, kPlayerZoomMax = 1.4f, kPlayerZoomStep = 1.1f;
// Keeps the translation inside [-3200, 0] on x and y.
void clampCamera(MapCamera &camera);

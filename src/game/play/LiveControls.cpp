/*
 * Reads the control settings and joystick mapping from the store, using defaults where a key is
 * missing. Quantises axis values for the play input. Each live frame, it eases the camera toward a
 * point that leads the ball, with a zoom that drops as speed rises. clampCamera bounds the
 * translation as a separate step.
 */
#include "play/LiveControls.h"

#include <cmath>

#include "level/MapView.h"
#include "play/BallBody.h"
#include "util/Settings.h"

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void readControlSettings(JoyMapping &joy, int *sensitivity, bool *onscreen, SettingsStore &store)
{
    *sensitivity = getInt(store, "control", "sensitivity", 100);
    *onscreen = getInt(store, "control", "onscreen", 0) > 0;
    // These defaults match kDefaultJoyMapping.
    joy.btnJump = getInt(store, "control", "joyBtnJump", 5);
    joy.btnRevBack = getInt(store, "control", "joyBtnRevBack", 4);
    joy.btnRevFwd = getInt(store, "control", "joyBtnRevFwd", 6);
    joy.btnPlay = getInt(store, "control", "joyBtnPlay", 7);
    joy.btnPause = getInt(store, "control", "joyBtnPause", 9);
    joy.axMoveX = getInt(store, "control", "joyAxMoveX", 0);
    joy.axMoveY = getInt(store, "control", "joyAxMoveY", 1);
    joy.axJumpX = getInt(store, "control", "joyAxJumpX", 2);
    joy.axJumpY = getInt(store, "control", "joyAxJumpY", 3);
}

// Clamping first keeps the result inside a short: 0.5 gives 16384, and 1.7 gives 32767.
short quantiseAxis(float value) { return (short)std::lround(clampf(value, -1, 1) * 32767); }

// A component whose whole part is at most 2 gives no lead: 2.9 gives 0, and 3.1 gives 0.62.
static float lookAhead(float v) { return std::fabs(std::trunc(v)) > 2 ? v * 0.2f : 0.0f; }

// Units the camera leads the ball per unit of look-ahead, across and down.
const float kLeadX = 120, kLeadY = 80;
// Zoom at rest and at full speed (a 64-unit tile is 64 x zoom pixels).
const float kRestZoom = 1.0f, kFastZoom = 0.8f;

void updateCamera(MapView &view, const BallBody &ball, int rewindMode, float playerZoom)
{
    MapCamera &camera = view.camera;
    view.clampZoom(0.25f, 5.0f);
    // A translation of -ball gives a centred ball. In live play, sign -1 puts the view centre
    // ahead of the ball, e.g. 24 units per unit of x speed. A negative rewindMode reverses the
    // lead.
    float sign = rewindMode < 0 ? 1.0f : -1.0f;
    float targetX = sign * kLeadX * lookAhead(ball.velocity[0]) - ball.x;
    float targetY = sign * kLeadY * lookAhead(ball.velocity[1]) - ball.y;
    // Each frame closes 8% of the gap; depth is eased back to 0.
    camera.translation[0] += (targetX - camera.translation[0]) * 0.08f;
    camera.translation[1] += (targetY - camera.translation[1]) * 0.08f;
    camera.translation[2] += (0 - camera.translation[2]) * 0.08f;
    float v = std::sqrt(ball.velocity[0] * ball.velocity[0] + ball.velocity[1] * ball.velocity[1]);
    // For example, speed 3 gives 1.5, clamped to 1; speed 9 gives 0.5, clamped to 0.8. Zooming out
    // starts above speed 4.5, and only scale[1] is eased here.
    float zoom = (v > 0 ? clampf(4.5f / v, kFastZoom, kRestZoom) : kRestZoom) * playerZoom;
    camera.scale[1] += (zoom - camera.scale[1]) * 0.02f;
}

void clampCamera(MapCamera &camera)
{
    camera.translation[0] = clampf(camera.translation[0], -3200, 0);
    camera.translation[1] = clampf(camera.translation[1], -3200, 0);
}

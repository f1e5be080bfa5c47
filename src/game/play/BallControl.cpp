#include "play/BallControl.h"

#include <cmath>

#include "platform/Input.h"
#include "util/Settings.h"
#include "platform/SoundManager.h"
#include "level/MapView.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "play/Feats.h"
#include "play/GBall.h"

namespace {

const Colour kChargingColour = {1, 0, 0};
const Colour kReadyColour = {0, 1, 0};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float axisValue(const InputDevice &device, int index)
{
    return index >= 0 && index < device.axisCount && index < 8 ? device.axes[index] : 0.0f;
}

bool buttonDown(const InputDevice &device, int index)
{
    return index >= 0 && index < device.buttonCount && index < 16 && device.buttonsDown[index];
}

}  // namespace

void initControls(PlayControls &controls)
{
    controls = PlayControls();
    controls.sensitivity = 1.0f;
    controls.joy = {5, 4, 6, 7, 9, 0, 1, 2, 3};
    controls.jumpCharge = 1.0f;
    controls.jumpDisplay = 1.0f;
    controls.jumpColour = kChargingColour;
    controls.transit.pair = -1;
    for (auto &exit : controls.exitPortal) exit[0] = exit[1] = -1;
}

void readControlSettings(PlayControls &controls, SettingsStore &store)
{
    controls.sensitivity = getInt(store, "control", "sensitivity", 100) / 100.0f;
    controls.onscreenControls = getInt(store, "control", "onscreen", 0) > 0;
    JoyMapping &joy = controls.joy;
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

void steerBall(PlayControls &controls, GBall &ball, bool leftHeld, bool rightHeld, const InputDevice *joystick)
{
    if (leftHeld) controls.keySteer -= controls.sensitivity * 0.025f;
    if (rightHeld) controls.keySteer += controls.sensitivity * 0.025f;
    controls.keySteer = clampf(controls.keySteer, -0.2f, 0.2f);
    ball.velocity[0] += controls.keySteer;
    if (!leftHeld && !rightHeld) controls.keySteer *= 0.85f;
    if (controls.onscreenControls || !joystick) return;
    float ax = clampf(axisValue(*joystick, controls.joy.axMoveX) * controls.sensitivity * 0.2f, -0.2f, 0.2f);
    float ay = clampf(axisValue(*joystick, controls.joy.axMoveY) * controls.sensitivity * 0.2f, -0.2f, 0.2f);
    ball.velocity[0] += ax;
    if (controls.twoAxisControl) ball.velocity[1] += ay;
}

static void followColour(Colour &colour, const Colour &target, float fraction)
{
    colour.r += (target.r - colour.r) * fraction;
    colour.g += (target.g - colour.g) * fraction;
    colour.b += (target.b - colour.b) * fraction;
}

void updateJumpCharge(PlayControls &controls, const GBall &ball)
{
    controls.jumpCharge += controls.pogostep ? 0.05f : 0.01f;
    if (ball.onGround) controls.jumpCharge += 0.01f;
    if (controls.jumpCharge > 1.0f) controls.jumpCharge = 1.0f;
    controls.jumpDisplay += (controls.jumpCharge - controls.jumpDisplay) * 0.1f;
    followColour(controls.jumpColour, controls.jumpCharge < 1.0f ? kChargingColour : kReadyColour, 0.1f);
}

bool flickImpulse(PlayControls &controls, GBall &ball, Scoring &scoring, float dx, float dy)
{
    float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 50) || controls.jumpCharge != 1.0f) return false;
    float strength = length > 200 ? 10.0f : length * 0.05f;
    ball.velocity[0] += dx / length * strength;
    ball.velocity[1] += dy / length * strength;
    scoring.jumpFrames = 0;
    controls.jumpCharge = 0;
    return true;
}

bool touchFlick(PlayControls &controls, GBall &ball, Scoring &scoring, Sound *jumpSound)
{
    float dx = controls.dragPoint[0] - controls.dragOrigin[0];
    float dy = controls.dragPoint[1] - controls.dragOrigin[1];
    if (!flickImpulse(controls, ball, scoring, dx, dy)) return false;
    float length = std::sqrt(dx * dx + dy * dy);
    play(jumpSound, length / 200 < 1 ? length / 200 : 1.0f);
    return true;
}

bool joystickFlick(PlayControls &controls, GBall &ball, Scoring &scoring, const InputDevice &joystick)
{
    controls.dragOrigin[0] = 400;
    controls.dragOrigin[1] = 240;
    float dx = axisValue(joystick, controls.joy.axJumpX) * 200;
    float dy = axisValue(joystick, controls.joy.axJumpY) * 200;
    controls.dragPoint[0] = controls.dragOrigin[0] + dx;
    controls.dragPoint[1] = controls.dragOrigin[1] + dy;
    controls.dragActive = dx * dx + dy * dy > 250;
    bool down = buttonDown(joystick, controls.joy.btnJump);
    bool pressed = down && !controls.flickLatch;
    controls.flickLatch = down;
    return pressed && flickImpulse(controls, ball, scoring, dx, dy);
}

static bool startTransit(PlayControls &controls, GBall &ball, int pair, float T, Sound *portalSound)
{
    PortalTransit &transit = controls.transit;
    const int *exit = controls.exitPortal[pair];
    // A pair without an exit cell would throw the ball out of the map.
    if (transit.t != 0 || exit[0] < 0) return false;
    transit.pair = pair;
    transit.entry[0] = (ball.cell[0] + 0.5f) * T;
    transit.entry[1] = (ball.cell[1] + 0.5f) * T;
    transit.exit[0] = (exit[0] + 0.5f) * T;
    transit.exit[1] = (exit[1] + 0.5f) * T;
    play(portalSound);
    transit.t = 0.01f;
    return true;
}

bool applyTileEffect(PlayControls &controls, GBall &ball, TileMap &map, Scoring &scoring, Sound *portalSound)
{
    float *v = ball.velocity;
    bool fired = true;
    switch (map.tileAt(ball.cell[0], ball.cell[1])->id) {
    case 11: v[1] -= 0.22f; break;
    case 13: v[1] += 0.22f; break;
    case 14: v[0] -= 0.22f; break;
    case 12: v[0] += 0.22f; break;
    case 7: fired = v[1] > 0; if (fired) v[1] *= -0.9f; break;
    case 8: fired = v[0] < 0; if (fired) v[0] *= -0.9f; break;
    case 9: fired = v[1] < 0; if (fired) v[1] *= -0.9f; break;
    case 10: fired = v[0] > 0; if (fired) v[0] *= -0.9f; break;
    case kFirstPortalInId:
    case kFirstPortalInId + 1:
    case kFirstPortalInId + 2: {
        int pair = map.tileAt(ball.cell[0], ball.cell[1])->id - kFirstPortalInId;
        fired = startTransit(controls, ball, pair, (float)map.getTileSet()->getTileWidth(), portalSound);
        break;
    }
    default: fired = false; break;
    }
    if (fired) {
        scoring.airFrames = 0;
        scoring.jumpFrames = 0;
    }
    return fired;
}

void stepTransit(PortalTransit &transit, GBall &ball)
{
    transit.t += 0.05f;
    if (transit.t >= 2) {
        ball.scale = 1;
        ball.alpha = 1;
        transit.t = 0;
    } else if (transit.t < 1) {
        ball.x += (transit.entry[0] - ball.x) * 0.12f;
        ball.y += (transit.entry[1] - ball.y) * 0.12f;
        ball.scale = ball.alpha = (1 - transit.t) * (1 - transit.t);
    } else {
        ball.x = transit.exit[0];
        ball.y = transit.exit[1];
        ball.scale = ball.alpha = (transit.t - 1) * (transit.t - 1);
    }
}

static float lookAhead(float v) { return std::fabs(std::trunc(v)) > 2 ? v * 0.2f : 0.0f; }

// Units the camera leads the ball per unit of look-ahead, across and down.
const float kLeadX = 120, kLeadY = 80;
// Zoom at rest and at full speed (a 64-unit tile is 64 x zoom pixels).
const float kRestZoom = 1.0f, kFastZoom = 0.8f;

void updateCamera(MapView &view, const GBall &ball, int rewindMode, float playerZoom)
{
    MapCamera &camera = view.camera;
    view.clampZoom(0.25f, 5.0f);
    float sign = rewindMode < 0 ? 1.0f : -1.0f;
    float targetX = sign * kLeadX * lookAhead(ball.velocity[0]) - ball.x;
    float targetY = sign * kLeadY * lookAhead(ball.velocity[1]) - ball.y;
    camera.translation[0] += (targetX - camera.translation[0]) * 0.08f;
    camera.translation[1] += (targetY - camera.translation[1]) * 0.08f;
    camera.translation[2] += (0 - camera.translation[2]) * 0.08f;
    float v = std::sqrt(ball.velocity[0] * ball.velocity[0] + ball.velocity[1] * ball.velocity[1]);
    float zoom = (v > 0 ? clampf(4.5f / v, kFastZoom, kRestZoom) : kRestZoom) * playerZoom;
    camera.scale[1] += (zoom - camera.scale[1]) * 0.02f;
}

void clampCamera(MapCamera &camera)
{
    camera.translation[0] = clampf(camera.translation[0], -3200, 0);
    camera.translation[1] = clampf(camera.translation[1], -3200, 0);
}

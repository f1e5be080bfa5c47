/*
 * Moves the ball's body from player input and from the tile under it. steerBall adds key and axis
 * steering to the velocity, updateJumpCharge refills the charge that flickImpulse spends, and
 * joystickFlick turns the jump stick into a drag from a fixed point before the same impulse.
 * applyTileEffect reads the tile at the ball's cell and either nudges or reflects the velocity, or
 * hands a portal entry to startTransit, which fills controls.transit; stepTransit then advances
 * that transit frame by frame until t returns to 0. A jump or a fired tile clears the Scoring air
 * counters.
 */
#include "play/BallControl.h"

#include <cmath>

#include "level/TileKinds.h"
#include "play/Feats.h"
#include "play/PlaySim.h"

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void initControls(PlayControls &controls)
{
    // Value-initialisation zeroes every field, so only the non-zero defaults follow.
    controls = PlayControls();
    controls.sensitivity = 1.0f;
    controls.jumpCharge = 1.0f;
    // -1 marks no pair in transit and no exit cell; startTransit refuses a pair whose exit column
    // is negative.
    controls.transit.pair = -1;
    for (auto &exit : controls.exitPortal) exit[0] = exit[1] = -1;
}

void steerBall(PlayControls &controls, BallBody &ball, bool leftHeld, bool rightHeld, const float *moveAxes)
{
    // Each held key moves keySteer by 0.025 x sensitivity per frame; at sensitivity 1 it reaches
    // the 0.2 clamp after 8 frames.
    if (leftHeld) controls.keySteer -= controls.sensitivity * 0.025f;
    if (rightHeld) controls.keySteer += controls.sensitivity * 0.025f;
    controls.keySteer = clampf(controls.keySteer, -0.2f, 0.2f);
    // The clamped steer is added every frame, held or not, so after release it keeps pushing while
    // it decays by 0.85 per frame.
    ball.velocity[0] += controls.keySteer;
    if (!leftHeld && !rightHeld) controls.keySteer *= 0.85f;
    // Each axis adds at most 0.2 per frame: axis 0.5 at sensitivity 1 adds 0.1.
    if (controls.onscreenControls || !moveAxes) return;
    ball.velocity[0] += clampf(moveAxes[0] * controls.sensitivity * 0.2f, -0.2f, 0.2f);
    if (controls.twoAxisControl) ball.velocity[1] += clampf(moveAxes[1] * controls.sensitivity * 0.2f, -0.2f, 0.2f);
}

void updateJumpCharge(PlayControls &controls, const BallBody &ball)
{
    // The charge grows 0.01 per frame (0.05 with pogostep), plus 0.01 on the ground, and is capped
    // at 1, so from 0 it refills in roughly 100 frames of air or 50 on the ground.
    controls.jumpCharge += controls.pogostep ? 0.05f : 0.01f;
    if (ball.onGround) controls.jumpCharge += 0.01f;
    if (controls.jumpCharge > 1.0f) controls.jumpCharge = 1.0f;
}

bool flickImpulse(PlayControls &controls, BallBody &ball, Scoring &scoring, float dx, float dy)
{
    float length = std::sqrt(dx * dx + dy * dy);
    // !(length > 50) also rejects a NaN length; the exact 1 is what the cap in updateJumpCharge
    // sets.
    if (!(length > 50) || controls.jumpCharge != 1.0f) return false;
    // 0.05 per pixel along the unit direction: a 100-pixel flick gives 5, anything over 200 gives
    // 10.
    float strength = length > 200 ? 10.0f : length * 0.05f;
    ball.velocity[0] += dx / length * strength;
    ball.velocity[1] += dy / length * strength;
    scoring.jumpFrames = 0;
    controls.jumpCharge = 0;
    return true;
}

bool joystickFlick(PlayControls &controls, BallBody &ball, Scoring &scoring, const float *jumpAxes, bool jumpPressed)
{
    // The drag is drawn from the fixed point (400, 240); full stick deflection maps to 200 pixels,
    // the length of full strength.
    controls.dragOrigin[0] = 400;
    controls.dragOrigin[1] = 240;
    float dx = jumpAxes[0] * 200;
    float dy = jumpAxes[1] * 200;
    controls.dragPoint[0] = controls.dragOrigin[0] + dx;
    controls.dragPoint[1] = controls.dragOrigin[1] + dy;
    // Drawn once the squared offset exceeds 250 (about 16 pixels), well before the 50 pixels a
    // flick needs.
    controls.dragActive = dx * dx + dy * dy > 250;
    return jumpPressed && flickImpulse(controls, ball, scoring, dx, dy);
}

static bool startTransit(PlayControls &controls, BallBody &ball, int pair, float T, PlayEvents *events)
{
    PortalTransit &transit = controls.transit;
    const int *exit = controls.exitPortal[pair];
    // A pair without an exit cell would throw the ball out of the map.
    if (transit.t != 0 || exit[0] < 0) return false;
    // Entry and exit are cell centres in pixels: with T 64, cell 3 maps to 224.
    transit.pair = pair;
    transit.entry[0] = (ball.cell[0] + 0.5f) * T;
    transit.entry[1] = (ball.cell[1] + 0.5f) * T;
    transit.exit[0] = (exit[0] + 0.5f) * T;
    transit.exit[1] = (exit[1] + 0.5f) * T;
    if (events) events->add(kEventPortal);
    // t starts at 0.01 because 0 means no transit.
    transit.t = 0.01f;
    return true;
}

bool applyTileEffect(PlayControls &controls, BallBody &ball, const PlayGrid &grid, Scoring &scoring, PlayEvents *events)
{
    float *v = ball.velocity;
    bool fired = true;
    const int id = grid.at(ball.cell[0], ball.cell[1]).id;
    switch (id) {
    // Boosters add 0.22 per frame along their direction for every frame the ball stays in the
    // cell.
    case kTileBoostUp:
        v[1] -= 0.22f;
        break;
    case kTileBoostDown:
        v[1] += 0.22f;
        break;
    case kTileBoostLeft:
        v[0] -= 0.22f;
        break;
    case kTileBoostRight:
        v[0] += 0.22f;
        break;
    // One-way tiles reflect only motion of one sign, keeping 90 %: v[1] 3 becomes -2.7; motion the
    // other way passes and does not count as fired.
    case kTileOneWayDown:
        fired = v[1] > 0;
        if (fired) v[1] *= -0.9f;
        break;
    case kTileOneWayLeft:
        fired = v[0] < 0;
        if (fired) v[0] *= -0.9f;
        break;
    case kTileOneWayUp:
        fired = v[1] < 0;
        if (fired) v[1] *= -0.9f;
        break;
    case kTileOneWayRight:
        fired = v[0] > 0;
        if (fired) v[0] *= -0.9f;
        break;
    case kTilePortalIn1:
    case kTilePortalIn2:
    case kTilePortalIn3:
        // The pair index is the offset from kTilePortalIn1 and selects the exitPortal row; a
        // refused transit counts as not fired.
        fired = startTransit(controls, ball, id - kTilePortalIn1, (float)grid.tileWidth, events);
        break;
    default:
        fired = false;
        break;
    }
    // A fired tile counts as contact for the airtime feats.
    if (fired) {
        scoring.airFrames = 0;
        scoring.jumpFrames = 0;
    }
    return fired;
}

void stepTransit(PortalTransit &transit, BallBody &ball)
{
    // Below t 1 the ball eases 12 % per frame toward the entry and shrinks as (1 - t)^2; from 1 it
    // sits on the exit and grows as (t - 1)^2; from 0.01 it reaches 2 after 40 frames, when size
    // and alpha snap to 1 and t 0 ends it.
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

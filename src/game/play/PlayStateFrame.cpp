// The play state's per-frame order: rewind handling, live play with the
// controls, stars, tile effects, finish, camera and ball step, the clock and
// the rewind record.
#include "gui/GButton.h"
#include "gui/GenericElement.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "level/LocalRecords.h"
#include "level/Level.h"
#include "level/TileMap.h"
#include "online/NetInterface.h"
#include "play/PlayOverlay.h"
#include "play/PlayState.h"

namespace {

const int kMapSize = 50;
const int kTimeLimitMs = 900000;        // 15 minutes of live play
const Colour kStarsNormal = {1, 1, 0.8f};
const Colour kStarsDone = {0.2f, 1, 0.2f};
const Colour kStarsRefused = {1, 0.2f, 0.2f};
const Colour kStarsFlash = {0.5f, 1, 0.5f};
const Colour kChargingColour = {1, 0, 0};
const Colour kReadyColour = {0, 1, 0};

void follow(Colour &colour, const Colour &target, float fraction)
{
    colour.r += (target.r - colour.r) * fraction;
    colour.g += (target.g - colour.g) * fraction;
    colour.b += (target.b - colour.b) * fraction;
}

}  // namespace

bool PlayState::keyHeldOrButton(int key, GenericElement *button) const
{
    return isKeyDown(key) || (button && button->pressed);
}

void PlayState::freezeClock(bool frozen)
{
    if (clockSlot) clockSlot->held = frozen ? 1 : 0;
}

void PlayState::updateBallColour()
{
    Colour target = playerColour;
    if (scoring.bonusTimer <= 120) {
        float t = scoring.bonusTimer > 0 ? scoring.bonusTimer / 120.0f : 0.0f;
        target = {playerColour.r * t + 0.4f * (1 - t), playerColour.g * t + 0.45f * (1 - t),
                  playerColour.b * t + 0.4f * (1 - t)};
    }
    follow(ball.colour, target, 0.1f);
}

void PlayState::followLeaves(int direction)
{
    if (!flyers) return;
    float cx = -mapView.camera.translation[0], cy = -mapView.camera.translation[1];
    leavesBack.update(cx, cy, direction);
    leavesFront.update(cx, cy, direction);
}

// Step 9 of the frame: one step through the recording.
bool PlayState::stepRewind()
{
    controls.jumpDisplay = controls.jumpCharge;
    controls.jumpColour = controls.jumpCharge < 1.0f ? kChargingColour : kReadyColour;
    int direction = 0;
    if (rewindMode == -1 && recorder.canStepBack()) {
        recorder.stepBack();
        direction = -1;
    } else if (rewindMode == 1 && recorder.canStepForward()) {
        recorder.stepForward();
        direction = 1;
    }
    if (direction == 0) return false;
    elapsedMs = elapsedMsFor(frameCount);
    stars.angle += 3.0f * direction;
    advanceStarPhases(stars, direction);
    followLeaves(direction);
    return true;
}

void PlayState::update()
{
    if (rewindMode == -1 && !keyHeldOrButton(kKeyRewind, widgets.btnRevBack)) rewindMode = -2;
    if (rewindMode == 1 && !keyHeldOrButton(kKeyForward, widgets.btnRevFwd)) rewindMode = -2;
    spinnerAngle += 20;
    if (spinnerAngle >= 360) spinnerAngle -= 360;
    if (controls.joystickControl) pressJoystickButtons();
    if (waitingForVote && netTakeVoteDone()) {
        waitingForVote = false;
        setOverlayActive(false);
        slideOut(widgets.spinner);
        const bool accepted = netTakeVoteResult() < kNetVoteRefused;
        if (accepted && level) setLocalVote(level->levelId, 1);
        results.voteDone(accepted);
    }
    updatePlayOverlay(*this);
    if (!paused) freezeClock(rewindMode != 0);
    if (finishCooldown > 0) --finishCooldown;
    if (paused) return;
    fadeMessages(scoring);
    ball.refreshCell();
    ball.updateLighting();
    updateBallColour();
    if (rewindMode != 0) {
        stepRewind();
        return;
    }
    liveFrame();
}

void PlayState::handleFinish()
{
    bool onFinish = map->tileAt(ball.cell[0], ball.cell[1])->id == 1;
    if (stars.collected >= stars.starCount) {
        starsTarget = kStarsDone;
        if (!finished && onFinish) completeLevel();
    } else {
        starsTarget = kStarsNormal;
        if (onFinish) {
            starsTarget = kStarsRefused;
            if (finishCooldown == 0) {
                finishCooldown = 60;
                play(errorSound, 0.5f);
            }
        }
    }
    if (finished) completionFade += (1 - completionFade) * 0.05f;
}

void PlayState::updateDragArrows()
{
    dragAlpha += ((controls.dragActive ? 0.7f : 0.0f) - dragAlpha) * 0.1f;
    for (float &phase : dragPhases) {
        phase += 0.02f;
        if (phase >= 1) phase -= 1;
    }
}

// Steps 10 to 20 of the frame: live play.
void PlayState::liveFrame()
{
    stars.angle += 3;
    advanceStarPhases(stars, 1);
    if (!finished && scoring.bonusTimer > 0 && !cheatCrimSun) --scoring.bonusTimer;
    if (scoring.bonusTimer > kMaxBonusTimer) scoring.bonusTimer = kMaxBonusTimer;

    const InputDevice *joystick = deviceCount() > 0 ? &device(0) : nullptr;
    // A ball inside a portal is out of reach: it leaves with the velocity it
    // entered with.
    if (!finished && controls.transit.t == 0) {
        bool left = isKeyDown(kKeySteerLeft) || isKeyDown(kKeyLeft) || (widgets.btnLeft && widgets.btnLeft->pressed);
        bool right =
            isKeyDown(kKeySteerRight) || isKeyDown(kKeyRight) || (widgets.btnRight && widgets.btnRight->pressed);
        steerBall(controls, ball, left, right, joystick);
    }

    const int column = ball.cell[0], row = ball.cell[1];
    if ((column < 0 || row < 0 || column >= kMapSize || row >= kMapSize) && !finished && !paused) {
        // The ball left the map: wind the fall back to the last frame from
        // which play may resume, and halt there.
        rewindMode = -1;
        slideIn(widgets.btnRevFwd);
        slideIn(widgets.btnPlay);
        recorder.stepBack();
        ball.refreshCell();
        while (!resumableCell(ball.cell) && recorder.canStepBack()) {
            recorder.stepBack();
            ball.refreshCell();
        }
        elapsedMs = elapsedMsFor(frameCount);
        updateCamera(mapView, ball, rewindMode, viewZoom);
        clampCamera(mapView.camera);
        followLeaves(-1);
        return;
    }

    if (collectStars(scoring, stars, ball.cell, controls.jumpCharge) > 0) {
        play(bellSound);
        starsColour = kStarsFlash;
    }
    applyTileEffect(controls, ball, *map, scoring, portalSound);
    if (scoring.freefallCooldown > 0) --scoring.freefallCooldown;

    updateJumpCharge(controls, ball);
    handleFinish();
    follow(starsColour, starsTarget, 0.1f);
    if (controls.joystickControl && !controls.onscreenControls && joystick)
        joystickFlick(controls, ball, scoring, *joystick);

    updateCamera(mapView, ball, rewindMode, viewZoom);
    if (controls.transit.t != 0) {
        stepTransit(controls.transit, ball);
    } else {
        ball.step();
        // Feats are settled at completion; later contacts pay nothing.
        if (ball.contact && !finished) checkAirFeats();
        ball.contact = 0;
    }

    updateDragArrows();
    clampCamera(mapView.camera);

    if (!finished) {
        ++frameCount;
        elapsedMs = elapsedMsFor(frameCount);
        ++scoring.airFrames;
        ++scoring.jumpFrames;
        if (elapsedMs > kTimeLimitMs) {
            resetLevel();
            paused = true;
            hideNow(widgets.btnPause);
            showNow(widgets.pauseMenu);
        }
    }
    followLeaves(1);
    recorder.record();
}

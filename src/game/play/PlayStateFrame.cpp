// The play state's frame: the input of the frame from keys, buttons and
// joystick, one step of the play logic, then the view of what it did.
#include "gui/GButton.h"
#include "gui/GenericElement.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "level/TileMap.h"
#include "online/NetInterface.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "play/PlayOverlay.h"
#include "play/PlayState.h"
#include "play/RunKeeper.h"

namespace {

// Star-counter colours: looks[] in showFrame indexes the first three by sim.finishLook in the
// order normal, done, refused, and a star event sets kStarsFlash, which then eases back toward
// that target.
const Colour kStarsNormal = {1, 1, 0.8f};
const Colour kStarsDone = {0.2f, 1, 0.2f};
const Colour kStarsRefused = {1, 0.2f, 0.2f};
const Colour kStarsFlash = {0.5f, 1, 0.5f};
const Colour kChargingColour = {1, 0, 0};
const Colour kReadyColour = {0, 1, 0};

// Moves each channel a fixed fraction of the remaining gap, so repeated calls ease toward the
// target without reaching it: r = 0 toward 1 at 0.1 gives 0.1, then 0.19, then 0.271.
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
    // At or below 120 the target fades from the player colour to grey (0.4, 0.45, 0.4) as the
    // timer runs down. At 60, t = 0.5, so r = 0.5 * player r + 0.2. At zero or below the target is
    // the full grey.
    if (scoring.bonusTimer <= 120) {
        float t = scoring.bonusTimer > 0 ? scoring.bonusTimer / 120.0f : 0.0f;
        target = {playerColour.r * t + 0.4f * (1 - t), playerColour.g * t + 0.45f * (1 - t),
                  playerColour.b * t + 0.4f * (1 - t)};
    }
    follow(ballSprite.colour, target, 0.1f);
}

void PlayState::followLeaves(int direction)
{
    if (!flyers) return;
    // The camera translation is the negated view centre, so negating it gives the world point the
    // leaves follow.
    float cx = -mapView.camera.translation[0], cy = -mapView.camera.translation[1];
    leavesBack.update(cx, cy, direction);
    leavesFront.update(cx, cy, direction);
}

void PlayState::updateDragArrows()
{
    // The arrows' alpha eases toward 0.7 while dragging and toward 0 otherwise. Each phase
    // advances 0.02 per logic frame and wraps in [0, 1), so one sweep takes 50 frames.
    dragAlpha += ((controls.dragActive ? 0.7f : 0.0f) - dragAlpha) * 0.1f;
    for (float &phase : dragPhases) {
        phase += 0.02f;
        if (phase >= 1) phase -= 1;
    }
}

// The controls held in this frame, the joystick's axes and its jump press.
void PlayState::gatherInput()
{
    const InputDevice *joystick = deviceCount() > 0 ? &device(0) : nullptr;
    // Returns 0 or false when there is no joystick, when the mapped index is negative, or when it
    // lies past the device's count or the fixed 8 axes and 16 buttons.
    auto axis = [&](int index) {
        return joystick && index >= 0 && index < joystick->axisCount && index < 8 ? joystick->axes[index] : 0.0f;
    };
    auto button = [&](int index) {
        return joystick && index >= 0 && index < joystick->buttonCount && index < 16 && joystick->buttonsDown[index];
    };
    uint8_t held = 0;
    if (isKeyDown(kKeySteerLeft) || isKeyDown(kKeyLeft) || (widgets.btnLeft && widgets.btnLeft->pressed))
        held |= kHeldLeft;
    if (isKeyDown(kKeySteerRight) || isKeyDown(kKeyRight) || (widgets.btnRight && widgets.btnRight->pressed))
        held |= kHeldRight;
    if (keyHeldOrButton(kKeyRewind, widgets.btnRevBack) || button(joy.btnRevBack)) held |= kHeldRewind;
    if (keyHeldOrButton(kKeyForward, widgets.btnRevFwd) || button(joy.btnRevFwd)) held |= kHeldForward;
    input.held = held;
    const int axes[kPlayAxisCount] = {joy.axMoveX, joy.axMoveY, joy.axJumpX, joy.axJumpY};
    // The mapped axes fill input.axes in move X, move Y, jump X, jump Y order.
    for (int i = 0; i < kPlayAxisCount; ++i) input.axes[i] = quantiseAxis(axis(axes[i]));
    // The jump button counts when it goes down in a live frame.
    if (controls.joystickControl && rewindMode == kRewindLive) {
        const bool down = button(joy.btnJump);
        // A jump counts only on the up-to-down edge. jumpButtonDown is updated only in live
        // joystick frames, so a button held through a rewind fires when live play returns only if
        // it was up in the last live frame.
        if (down && !jumpButtonDown) input.pressed |= kPressJoyJump;
        jumpButtonDown = down;
    }
}

// Sounds and the finish from the frame's events; true when the clock ran out.
bool PlayState::takeEvents()
{
    bool timeUp = false;
    // Each event of the step is handled once and then cleared.
    for (int i = 0; i < sim.events.count; ++i) {
        const PlayEvent &event = sim.events.items[i];
        switch (event.kind) {
        case kEventStar:
            play(bellSound);
            starsColour = kStarsFlash;
            break;
        case kEventJump:
            play(jumpSound, event.volume);
            break;
        case kEventPortal:
            play(portalSound);
            break;
        case kEventImpact:
            play(impactSound, event.volume);
            break;
        case kEventFinishRefused:
            // The 60-frame cooldown lets the refusal sound play at most once per 60 screen frames,
            // since update counts it down.
            if (finishCooldown == 0) {
                finishCooldown = 60;
                play(errorSound, event.volume);
            }
            break;
        case kEventFinished:
            onFinished();
            break;
        case kEventTimeUp:
            timeUp = true;
            break;
        }
    }
    sim.events.clear();
    return timeUp;
}

void PlayState::onTimeUp()
{
    // Outside watching, recording restarts with the current setup, so the run after the time-up
    // begins clean.
    if (!watch.active()) beginRun(runChecksum, currentSetup());
    resetView();
    paused = true;
    hideNow(widgets.btnPause);
    showNow(widgets.pauseMenu);
}

void PlayState::showRewindButtons()
{
    slideIn(widgets.btnRevFwd);
    slideIn(widgets.btnPlay);
}

// The view of the frame the play logic just ran.
void PlayState::showFrame()
{
    switch (sim.frame) {
    case kFrameRewind:
        jumpDisplay = controls.jumpCharge;
        // While rewinding, the gauge snaps to the charge instead of easing.
        jumpColour = controls.jumpCharge < 1.0f ? kChargingColour : kReadyColour;
        if (sim.rewindStep != 0) followLeaves(sim.rewindStep);
        break;
    case kFrameLeftMap:
        showRewindButtons();
        followLeaves(-1);
        break;
    case kFrameLive: {
        jumpDisplay += (controls.jumpCharge - jumpDisplay) * 0.1f;
        follow(jumpColour, controls.jumpCharge < 1.0f ? kChargingColour : kReadyColour, 0.1f);
        const Colour looks[] = {kStarsNormal, kStarsDone, kStarsRefused};
        starsTarget = looks[sim.finishLook];
        follow(starsColour, starsTarget, 0.1f);
        if (finished) completionFade += (1 - completionFade) * 0.05f;
        updateDragArrows();
        followLeaves(1);
        break;
    }
    case kFrameNone:
        break;
    }
}

void PlayState::update()
{
    // Turns 20 degrees per screen frame, so one full turn takes 18 frames.
    spinnerAngle += 20;
    if (spinnerAngle >= 360) spinnerAngle -= 360;
    if (controls.joystickControl) pressJoystickButtons();
    if (waitingForVote && netTakeVoteDone()) {
        waitingForVote = false;
        setOverlayActive(false);
        slideOut(widgets.spinner);
        // Any result below kNetVoteRefused is taken as accepted.
        const bool accepted = netTakeVoteResult() < kNetVoteRefused;
        if (accepted && level) setLocalVote(level->levelId, 1);
        if (results.isOpen())
            results.voteDone(accepted);
        else
            showVoteAnswer(accepted);
    }
    updatePlayOverlay(*this);
    // The arrows steer the ball in play and walk the buttons of the pause
    // menu and the results.
    setKeyScope(paused || results.isOpen() ? guiRoot() : nullptr);
    // The clock is held while rewindMode is non-zero and is left as it is while paused.
    if (!paused) freezeClock(rewindMode != 0);
    if (finishCooldown > 0) --finishCooldown;
    // A watched run may run several logic frames, or none, per screen frame.
    const int steps = watch.active() ? watch.stepsThisFrame() : 1;
    // The loop also stops once a frame pauses, for example through onTimeUp.
    for (int i = 0; i < steps && !paused; ++i) logicFrame();
}

// The recorded input while watching; the watcher's rewind keys while the
// watcher has rewound.
void PlayState::watchInput()
{
    if (viewerRewind) {
        gatherInput();
        // Only the rewind and forward bits survive, so the watcher cannot steer or jump the
        // recorded ball.
        input.held &= kHeldRewind | kHeldForward;
        input.pressed = 0;
        for (int16_t &axis : input.axes) axis = 0;
        return;
    }
    // When the recording has no more frames, an empty input is stepped.
    if (!watch.next(input)) input = PlayInput();
}

void PlayState::logicFrame()
{
    // The sprite's cell, lighting and colour are refreshed from the ball as it stood before this
    // step.
    refreshBallCell(ball, sim.grid);
    ballSprite.follow(ball);
    ballSprite.updateLighting();
    updateBallColour();
    if (watch.active()) {
        watchInput();
        sim.step(input);
        lastInput = input;
        input = PlayInput();
    } else {
        gatherInput();
        // Presses taken between frames were applied as they came; the step
        // applies only the joystick's jump.
        const uint8_t applied = input.pressed & (uint8_t)~kPressJoyJump;
        input.pressed &= kPressJoyJump;
        // This is read before the step, so the frame that finishes the run is still recorded.
        const bool wasFinished = finished;
        sim.step(input);
        lastInput = input;
        lastInput.pressed |= applied;
        if (!wasFinished) recordRunFrame(lastInput);
        input.pressed = 0;
        input.flick[0] = input.flick[1] = 0;
    }
    const bool timeUp = takeEvents();
    showFrame();
    // The time-up pause comes after showFrame so the last frame's view is drawn first.
    if (timeUp) onTimeUp();
    // This follow runs again after the step to place the sprite at the ball's new position.
    ballSprite.follow(ball);
}

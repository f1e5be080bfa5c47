// The play state's reactions to its overlay widgets, keys, pointer and
// joystick buttons, and the level-complete flow.
#include <cmath>
#include <cstdint>

#include "GameEvents.h"
#include "StateNames.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GLabel.h"
#include "gui/GenericElement.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "level/SlotBrowserState.h"
#include "online/NetInterface.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "play/PlayState.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// This gives 0 when there is no level. The result is the key for local scores, votes and finish
// records.
int levelIdOf(const Level *level) { return level ? level->levelId : 0; }

}  // namespace

void PlayState::completeLevel()
{
    // The sim adds its completion events, and takeEvents handles them at once instead of waiting
    // for the next frame.
    sim.finish();
    takeEvents();
}

// The screen's side of a finished level: records, progress and the results.
void PlayState::onFinished()
{
    // A watched run plays the finish sound and opens the results against a previous best of 0. It
    // touches no records or progress.
    play(finishSound, 0.7f);
    if (watch.active()) {
        openResults(0);
        return;
    }
    logInfo("Level complete!");
    // The previous best is read before keepFinishedRun and recordFinish can change it, so the
    // results compare against the old score.
    const int previousBest = localScore(levelIdOf(level));
    keepFinishedRun();
    if (playTestFlag()) {
        // A play test marks the level beaten only when no cheat is active. It flags a record for
        // any score above 0 and updates no campaign progress.
        if (!cheatActive() && level) level->beaten = 1;
        recordFlag = scoring.score > 0;
        openResults(previousBest);
        return;
    }
    // Any finish unlocks the next campaign level; only a better score above
    // 0 is a personal best.
    recordFlag = recordFinish(levelIdOf(level), scoring.score);
    updateCampaignProgress();
    // In the campaign, the slot browser's current entry is moved to the progress reached, so the
    // list opens there.
    if (gameMode() == kModeCampaign) setInt(params(), kParamsSlotBrowser, "current", campaignProgress());
    openResults(previousBest);
}

void PlayState::showNextButton()
{
    int mode = gameMode();
    bool hasNext = getInt(params(), kParamsSlotBrowser, "hasNext", 0) != 0;
    // In the campaign, a finished level always gets the button, labelled THE_END when there is no
    // next level. A downloaded level gets it only when there is a next level. Any other case is
    // only logged.
    if (mode == kModeCampaign && finished) {
        if (widgets.btnNext) widgets.btnNext->setText(lookupTag(hasNext ? "NEXT" : "THE_END"));
        slideIn(widgets.btnNext);
    } else if (mode == kModeDownloaded && finished) {
        if (!hasNext) return;
        if (widgets.btnNext) widgets.btnNext->setText(lookupTag("NEXT"));
        slideIn(widgets.btnNext);
    } else {
        logInfo("NO SHOW SPEC GM=%d LC=%d", mode, finished ? 1 : 0);
    }
}

void PlayState::showVoteButtons()
{
    int mode = gameMode();
    // Votes are offered only for downloaded and online levels, and only with a connection, a login
    // and no earlier vote (localVote returns 0).
    if (mode != kModeDownloaded && mode != kModeOnline) return;
    if (!netConnectionAllowed() || !netLoggedIn() || localVote(levelIdOf(level)) != 0) return;
    slideIn(widgets.btnVoteUp);
    slideIn(widgets.btnVoteDown);
}

void PlayState::hidePauseOverlay()
{
    slideIn(widgets.btnPause);
    slideOut(widgets.pauseMenu);
    slideOut(widgets.btnOptions);
    if (controls.onscreenControls && !watch.active()) {
        slideIn(widgets.btnLeft);
        slideIn(widgets.btnRight);
    }
    // The vote buttons stay on a finished level, where the results offer them; otherwise they go
    // away with the pause menu.
    if (!finished) {
        slideOut(widgets.btnVoteUp);
        slideOut(widgets.btnVoteDown);
    }
}

void PlayState::showVoteAnswer(bool accepted)
{
    if (!widgets.voteDialog) return;
    const char *tag = accepted ? "VOTE_THANKS" : "VOTE_FAILED";
    widgets.voteLine->setText(lookupTag(tag));
    // Binding the tag lets the line follow a language change while the dialog is shown.
    bindText(tag, &widgets.voteLine->text);
    setOverlay(widgets.voteDialog);
    setOverlayActive(true);
    slideIn(widgets.voteDialog);
}

void PlayState::pause()
{
    // Ending the drag here means a flick that was started can never land while the game is paused.
    paused = true;
    slideOut(widgets.btnPause);
    slideOut(widgets.btnLeft);
    slideOut(widgets.btnRight);
    endDrag();
    slideIn(widgets.pauseMenu);
    slideIn(widgets.btnOptions);
    // Votes are offered in the pause menu outside a play test only.
    if (!playTestFlag()) showVoteButtons();
    freezeClock(true);
}

void PlayState::resume()
{
    hidePauseOverlay();
    paused = false;
    freezeClock(false);
}

void PlayState::startRewind()
{
    // While watching, the first rewind is allowed only when the recorded run is itself in live
    // play. If the run is rewinding on its own, the press is ignored and that rewind plays on.
    // Setting viewerRewind then stops the recorded input.
    if (finished || paused) return;
    if (watch.active()) {
        if (!viewerRewind && rewindMode != kRewindLive) return;  // the run's own rewind plays on
        viewerRewind = true;
    }
    // The rewind buttons are slid in only on the step out of live play; repeated presses leave
    // them as they are.
    if (rewindMode == 0) {
        showRewindButtons();
        slideOut(widgets.btnLeft);
        slideOut(widgets.btnRight);
    }
    // The press goes to the sim at once and is also set in the gathered input, so the frame's
    // PlayInput, and a kept run, carry it.
    sim.startRewind();
    input.pressed |= kPressRewind;
}

void PlayState::startForward()
{
    // Forward works only inside the recording, and while watching only after the watcher has
    // rewound.
    if (finished || paused || rewindMode == 0 || (watch.active() && !viewerRewind)) return;
    sim.startForward();
    input.pressed |= kPressForward;
}

bool PlayState::resumeLive()
{
    // When the sim refuses, nothing changes and the buttons stay. After a viewer rewind, the
    // watched run goes on from the recorder's current frame.
    if (paused || (watch.active() && !viewerRewind) || !sim.resumeLive()) return false;
    if (viewerRewind) watch.resumeFromRecorder();
    viewerRewind = false;
    input.pressed |= kPressResume;
    slideOut(widgets.btnRevFwd);
    slideOut(widgets.btnPlay);
    if (controls.onscreenControls && !watch.active()) {
        slideIn(widgets.btnLeft);
        slideIn(widgets.btnRight);
    }
    return true;
}

// The dialog becomes the active overlay; a null dialog leaves the overlay inactive. The vote
// buttons and the pause menu slide away.
static void openDialog(PlayState &state, GenericElement *dialog)
{
    slideOut(state.widgets.btnVoteUp);
    slideOut(state.widgets.btnVoteDown);
    state.setOverlay(dialog);
    state.setOverlayActive(dialog != nullptr);
    slideIn(dialog);
    slideOut(state.widgets.pauseMenu);
    slideOut(state.widgets.btnOptions);
}

// The dialog is hidden at once, not slid out, because a state switch follows straight after.
static void closeDialogNow(PlayState &state, GenericElement *dialog)
{
    hideNow(dialog);
    state.setOverlayActive(false);
}

void PlayState::onGuiEvent(const GuiEvent &event)
{
    GenericElement *sender = event.sender;
    // The results panel and the run buttons get the widget first. Each returns true when the
    // widget was theirs and its action has been taken.
    if (!sender || takeResultAction(sender) || takeRunAction(sender)) return;
    PlayWidgets &w = widgets;
    if (sender == w.btnPause) {
        pause();
    } else if (sender == w.btnResume) {
        resume();
    } else if (sender == w.btnReset) {
        openDialog(*this, w.restartDialog);
    } else if (sender == w.btnExit) {
        openDialog(*this, w.exitDialog);
    } else if (sender == w.restartYes) {
        closeDialogNow(*this, w.restartDialog);
        // The level is reset here. Switching to the play state then enters it again, and the entry
        // reloads and resets the level once more unless skipNextEnter is set.
        resetLevel();
        hidePauseOverlay();
        switchTo(kStatePlay, kSlideFromAbove);
    } else if (sender == w.exitYes) {
        closeDialogNow(*this, w.exitDialog);
        hidePauseOverlay();
        switchTo(kStateMainMenu, kSlideFromLeft);
    } else if (sender == w.voteOk) {
        slideOut(w.voteDialog);
        setOverlayActive(false);
    } else if (sender == w.restartNo || sender == w.exitNo) {
        // Saying no goes back to the pause menu; the vote buttons return only on a finished level.
        slideOut(sender == w.restartNo ? w.restartDialog : w.exitDialog);
        setOverlayActive(false);
        slideIn(w.pauseMenu);
        slideIn(w.btnOptions);
        if (finished) showVoteButtons();
    } else if (sender == w.btnEdit) {
        showNow(w.btnPause);
        hideNow(w.pauseMenu);
        switchTo(backState(), kSlideFromLeft);
    } else if (sender == w.btnOptions) {
        // The options screen is told to come back here. skipNextEnter keeps the current run when
        // it does.
        setText(params(), kStateOptions, "nextState", name());
        setInt(params(), kStateOptions, "backDir", kSlideFromRight);
        skipNextEnter = true;
        switchTo(kStateOptions, kSlideFromLeft);
    } else if (sender == w.chkGravity) {
        switchGravity(event.checked);
    } else if (sender == w.chkLighting) {
        ballSprite.setLighting(event.checked);
    } else if (sender == w.chkFlare) {
        sunFlare = event.checked;
    } else if (sender == w.btnRevBack) {
        startRewind();
    } else if (sender == w.btnRevFwd) {
        startForward();
    } else if (sender == w.btnPlay) {
        resumeLive();
    } else if (sender == w.btnVoteUp || sender == w.btnVoteDown) {
        bool up = sender == w.btnVoteUp;
        // The spinner covers the screen while the vote is sent, and waitingForVote stays set until
        // an answer arrives or resetView clears it.
        setOverlay(w.spinner);
        setOverlayActive(w.spinner != nullptr);
        slideIn(w.spinner);
        sender->showHideSpeed = 0.02f;
        slideOut(w.btnVoteUp);
        slideOut(w.btnVoteDown);
        waitingForVote = true;
        netVote(levelIdOf(level), up ? '+' : '-');
    } else if (sender == w.btnNext) {
        int mode = gameMode();
        // Next is ignored unless this is a campaign or downloaded level that has been finished.
        if ((mode != kModeCampaign && mode != kModeDownloaded) || !finished) return;
        if (getInt(params(), kParamsSlotBrowser, "hasNext", 0) != 0) {
            postEvent(kStateSlotBrowser, kEventNextLevel);
            ::deliverEvents();  // the browser moves the path on to the next level now
            hidePauseOverlay();
            int column, row;
            // A non-null tag means the next level cannot be played. The column and row passed back
            // go into the refusal notice.
            const char *tag = playRefusal(getText(params(), kParamsSlotBrowser, "path", ""), &column, &row);
            if (tag) {
                // Not played: back to the list, which says why.
                logError("Next level refused for play (%s)", tag);
                requestRefusalNotice(tag, column, row);
                switchTo(kStateSlotBrowser, kSlideFromLeft);
                return;
            }
            switchTo(kStatePlay, kSlideFromBelow);
        } else {
            // With no next level, the flow goes on to the about screen.
            switchTo(kStateAbout, kSlideFromBelow);
        }
    }
}

void PlayState::onSuspend()
{
    // Only live play that is not finished gets paused on suspend.
    if (!paused && !finished) pause();
}

void PlayState::onKeyDown(int key)
{
    // While watching, every key goes to keyWhileWatching and none of the live-play keys below
    // apply.
    if (watch.active()) {
        keyWhileWatching(key);
        return;
    }
    switch (key) {
    case kKeyRewind:
        startRewind();
        break;
    case kKeyForward:
        startForward();  // only while rewinding (the forward button is shown)
        break;
    case kKeyResume:
        resumeLive();
        break;
    case kKeyZoomIn:
    case kKeyZoomInPlain:
    case kKeyPadPlus:
        zoomView(1);
        break;
    case kKeyZoomOut:
    case kKeyPadMinus:
        zoomView(-1);
        break;
    case kKeyOnscreen:
        toggleOnscreenControls();
        break;
    default:
        break;
    }
}

void PlayState::onKeyUp(int key) { (void)key; }  // held keys are read each frame

// Joystick 0's buttons press the overlay buttons: a new press activates (a
// held rewind button keeps its rewind going like a held key: see gatherInput).
void PlayState::pressJoystickButtons()
{
    if (deviceCount() < 1) return;
    const InputDevice &stick = device(0);
    bool now[16];
    // Buttons past the device's own count read as up, and only the first 16 are tracked.
    for (int i = 0; i < 16; ++i) now[i] = i < stick.buttonCount && stick.buttonsDown[i];
    // A press counts only on the frame its button goes down. An index outside 0..15, such as an
    // unmapped -1, never counts.
    auto pressed = [&](int index) { return index >= 0 && index < 16 && now[index] && !joystickButtonsDown[index]; };
    if (pressed(joy.btnRevBack)) startRewind();
    if (pressed(joy.btnRevFwd)) startForward();
    if (pressed(joy.btnPlay)) resumeLive();
    if (pressed(joy.btnPause) && !paused) pause();
    // The new states are stored after all checks, so the next call compares against this frame.
    for (int i = 0; i < 16; ++i) joystickButtonsDown[i] = now[i];
}

void PlayState::zoomView(int steps)
{
    // Each step multiplies or divides the zoom by kPlayerZoomStep, so two steps in equal one step
    // twice. The result is then held within kPlayerZoomMin..kPlayerZoomMax.
    viewZoom *= std::pow(kPlayerZoomStep, (float)steps);
    viewZoom = std::fmax(kPlayerZoomMin, std::fmin(kPlayerZoomMax, viewZoom));
}

void PlayState::onPointerDown(const PointerEvent &pointer)
{
    // The wheel zooms the view in any state, including while paused or watching.
    if (pointer.button == kPointerWheelUp ||
        pointer.button == kPointerWheelDown) {  // the wheel: closer (up) or further (down)
        zoomView(pointer.button == kPointerWheelUp ? 1 : -1);
        return;
    }
    // The flick belongs to live play: not while finished, paused, rewound or watching.
    if (watch.active() || controls.joystickControl || finished || paused || rewindMode != 0 ||
        pointer.button != kPointerLeft)
        return;
    // Only the left button starts a drag, and the start point keeps the pointer's fractional
    // position.
    controls.dragActive = true;
    controls.dragOrigin[0] = pointer.fx;
    controls.dragOrigin[1] = pointer.fy;
}

void PlayState::onPointerMove(const PointerEvent &pointer)
{
    if (!controls.dragActive || controls.joystickControl) return;
    controls.dragPoint[0] = pointer.fx;
    controls.dragPoint[1] = pointer.fy;
}

void PlayState::onPointerUp(const PointerEvent &pointer)
{
    (void)pointer;
    if (!controls.dragActive || controls.joystickControl) return;
    // The drag always ends on release, but a flick is made only if play is still live.
    controls.dragActive = false;
    if (rewindMode != 0 || finished || paused) return;
    // The drag in whole pixels, as a replay keeps it.
    input.flick[0] = (int16_t)std::lround(controls.dragPoint[0] - controls.dragOrigin[0]);
    input.flick[1] = (int16_t)std::lround(controls.dragPoint[1] - controls.dragOrigin[1]);
    input.pressed |= kPressFlick;
    sim.flick(input.flick[0], input.flick[1]);
}

// The play state's kept runs: what a start does with a requested run
// (watch it, race its ghost), keeping a finished run, and the keys and
// buttons of watching.
#include "StateNames.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "play/PlayState.h"
#include "play/RunKeeper.h"
#include "util/Log.h"
#include "util/Settings.h"

void PlayState::startRequestedRun()
{
    runChecksum = level ? playedLevelChecksum(*level) : 0;
    watch.stop();
    viewerRewind = false;
    ghost.clear();
    Replay run;
    const RunStart kind = takeRunStart(run);
    watchingBoard = kind == kStartWatchBoard;
    if (kind == kStartWatchBest && !loadBestRun(runChecksum, run))
        logError("No best run to watch");
    else if (kind == kStartWatch || kind == kStartWatchBest || kind == kStartWatchBoard) {
        if (run.levelChecksum == runChecksum)
            watch.start(run);
        else
            logError("The run to watch belongs to another level (%08x)", (unsigned)run.levelChecksum);
    } else if (kind == kStartGhost && level && tileset) {
        if (ghost.build(*level, *tileset, run))
            ghostRun = run;
        else
            logError("The ghost's run does not finish this level");
    }
    if (watch.active())
        watchBar.show(watch.speedText());
    else
        watchBar.hide();
}

// A finished live run: the editor keeps its clear for the upload; any
// other is the last run, and the level's best when it beats the saved one.
void PlayState::keepFinishedRun()
{
    RunResult result;
    result.finished = true;
    result.frames = frameCount;
    result.elapsedMs = elapsedMs;
    result.stars = stars.collected;
    result.starCount = stars.starCount;
    result.score = scoring.score;
    if (!runKeepable()) {
        // Checked again, its input would not give this finish.
        logInfo("Run not kept: gravity or controls were changed during it");
        forgetLastRun();
        return;
    }
    if (playTestFlag()) {
        keepClearRun();
        return;
    }
    keepLastRun(result);
    if (level && tileset && saveBestRun(*level, *tileset, currentRun(), result))
        logInfo("Best run saved for level %08x", (unsigned)runChecksum);
}

// The pause menu's gravity switch. A run's input does not hold it: a switch
// during a run leaves the run unkept, and a watched run is not touched.
void PlayState::switchGravity(bool on)
{
    if (watch.active()) {
        if (widgets.chkGravity) widgets.chkGravity->setChecked(ball.gravity[1] != 0);
        return;
    }
    const float gravity = on ? 0.15f : 0.0f;
    const bool changed = ball.gravity[0] != 0 || ball.gravity[1] != gravity || controls.twoAxisControl == on;
    ball.gravity[0] = 0;
    ball.gravity[1] = gravity;
    controls.twoAxisControl = !on;
    if (changed && !finished) markRunUnkeepable();
}

// The `o` key: the on-screen arrows on or off. A run holds the setting it
// started with: before its first frame it starts again with the new one,
// later the run is left unkept.
void PlayState::toggleOnscreenControls()
{
    controls.onscreenControls = !controls.onscreenControls;
    if (controls.onscreenControls) {
        slideIn(widgets.btnLeft);
        slideIn(widgets.btnRight);
    } else {
        slideOut(widgets.btnLeft);
        slideOut(widgets.btnRight);
    }
    if (finished) return;
    if (currentRun().frames.empty()) {
        sim.setSetup(currentSetup());
        beginRun(runChecksum, currentSetup());
    } else {
        markRunUnkeepable();
    }
}

void PlayState::startWatching(const Replay &run)
{
    requestRunStart(watchingBoard ? kStartWatchBoard : kStartWatch, &run);
    switchTo(kStatePlay, kSlideFromAbove);
}

// Where Back leaves the play screen for: the editor after a test play, the
// online browser after a board's run, else the level list.
const char *PlayState::backState() const
{
    if (playTestFlag()) return kStateEditor;
    return watchingBoard ? kStateOnlineBrowser : kStateSlotBrowser;
}

bool PlayState::takeRunAction(GenericElement *sender)
{
    switch (watchBar.actionOf(sender)) {
    case kWatchBarNone:
        return false;
    case kWatchBarSlower:
        watch.slower();
        break;
    case kWatchBarFaster:
        watch.faster();
        break;
    case kWatchBarBack:
        watch.stop();
        watchBar.hide();
        switchTo(backState(), kSlideFromLeft);
        return true;
    }
    watchBar.setSpeed(watch.speedText());
    return true;
}

void PlayState::keyWhileWatching(int key)
{
    switch (key) {
    case kKeySpace:
    case kKeyWatchPause:
        if (paused)
            resume();
        else
            pause();
        break;
    case kKeyZoomIn:
    case kKeyZoomInPlain:
    case kKeyPadPlus:
        watch.faster();
        break;
    case kKeyZoomOut:
    case kKeyPadMinus:
        watch.slower();
        break;
    case kKeyRewind:
        startRewind();
        break;
    case kKeyForward:
        startForward();
        break;
    case kKeyResume:
        resumeLive();
        break;
    default:
        break;
    }
    watchBar.setSpeed(watch.speedText());
}

// The replay file at `path` (a run of `levelId` from its board), watched on
// the play screen; the level the play screen loads must be the run's.
bool watchRunFile(const char *path, int levelId)
{
    Replay run;
    if (!loadReplay(path, run)) return false;
    logInfo("Watching run %s of level %d", path, levelId);
    requestRunStart(kStartWatchBoard, &run);
    switchTo(kStatePlay, kSlideFromAbove);
    return true;
}

// The play state's side of the results panel: what it is opened with when a
// level is finished, and where its buttons lead.
#include "GameEvents.h"
#include "StateNames.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "online/NetInterface.h"
#include "play/PlayState.h"
#include "play/RunKeeper.h"
#include "util/Settings.h"

namespace {

// The controls of live play that the panel replaces while it is up; the
// pause and rewind buttons come back when a new run starts.
void slidePlayControls(PlayState &state, bool in)
{
    PlayWidgets &w = state.widgets;
    if (in) {
        showNow(w.btnPause);
        showNow(w.btnRevBack);
        return;
    }
    GenericElement *const controls[] = {w.btnPause, w.btnRevBack, w.btnLeft,    w.btnRight,
                                        w.btnNext,  w.btnVoteUp,  w.btnVoteDown};
    for (GenericElement *e : controls) slideOut(e);
}

bool isOnlineMode(int mode) { return mode == kModeDownloaded || mode == kModeOnline; }

}  // namespace

void PlayState::openResults(int previousBest)
{
    const int mode = gameMode();
    if (watch.active()) {
        // A watched run counts for nothing: only watching it again is offered.
        ResultOptions options = {};
        options.offerWatch = true;
        slidePlayControls(*this, false);
        results.open(summariseResult(scoring, stars, elapsedMs, 0), options);
        return;
    }
    const bool hasNext = getInt(params(), kParamsSlotBrowser, "hasNext", 0) != 0;
    const int id = level ? level->levelId : 0;
    ResultOptions options = {};
    options.showBest = !playTestFlag();
    options.offerNext = !playTestFlag() && ((mode == kModeCampaign) || (mode == kModeDownloaded && hasNext));
    options.nextIsEnd = mode == kModeCampaign && !hasNext;
    options.offerVote =
        !playTestFlag() && isOnlineMode(mode) && netConnectionAllowed() && netLoggedIn() && localVote(id) == 0;
    Replay best;
    options.offerWatch = !playTestFlag() && lastRun() != nullptr;
    options.offerBest = !playTestFlag() && loadBestRun(runChecksum, best);
    options.runNotKept = !runKeepable();
    ResultSummary summary = summariseResult(scoring, stars, elapsedMs, previousBest);
    if (!ghost.empty()) {
        summary.raced = true;
        summary.ghostDiffMs = elapsedMs - ghost.result().elapsedMs;
    }
    slidePlayControls(*this, false);
    results.open(summary, options);
}

void PlayState::closeResults()
{
    if (!results.isOpen()) return;
    results.close();
    slidePlayControls(*this, true);
}

bool PlayState::takeResultAction(GenericElement *sender)
{
    const ResultAction action = results.actionOf(sender);
    switch (action) {
    case kResultNone:
        return false;
    case kResultBack:
        switchTo(backState(), kSlideFromLeft);
        break;
    case kResultRetry:
        if (!ghost.empty()) requestRunStart(kStartGhost, &ghostRun);
        resetLevel();
        switchTo(kStatePlay, kSlideFromAbove);
        break;
    case kResultNext:
        if (getInt(params(), kParamsSlotBrowser, "hasNext", 0) != 0) {
            postEvent(kStateSlotBrowser, kEventNextLevel);
            switchTo(kStatePlay, kSlideFromBelow);
        } else {
            switchTo(kStateAbout, kSlideFromBelow);
        }
        break;
    case kResultWatchRun:
        if (watch.active())
            startWatching(Replay(watch.run()));
        else if (lastRun())
            startWatching(*lastRun());
        break;
    case kResultWatchBest:
        requestRunStart(kStartWatchBest);
        switchTo(kStatePlay, kSlideFromAbove);
        break;
    case kResultRaceGhost: {
        Replay best;
        if (loadBestRun(runChecksum, best)) requestRunStart(kStartGhost, &best);
        switchTo(kStatePlay, kSlideFromAbove);
        break;
    }
    case kResultVoteUp:
    case kResultVoteDown:
        if (waitingForVote || !level) break;
        results.voteSent();
        waitingForVote = true;
        netVote(level->levelId, action == kResultVoteUp ? '+' : '-');
        break;
    }
    return true;
}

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
#include "online/NetMan.h"
#include "play/PlayState.h"
#include "play/RunKeeper.h"
#include "util/Log.h"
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

// The finished run goes up from this file.
const char *const kBoardRunPath = "board-run.tmp";

// A run of this very level that finished it, for an online level's board.
bool boardRunReady(const PlayState &state, int mode)
{
    const Replay *run = lastRun();
    return !playTestFlag() && runKeepable() && isOnlineMode(mode) && state.level && state.level->levelId > 0 && run &&
           run->levelChecksum == state.runChecksum && lastRunResult().finished && netConnectionAllowed() &&
           netLoggedIn();
}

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
    options.offerBoard = boardRunReady(*this, mode);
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
    case kResultSubmitRun:
        submitRun();
        break;
    case kResultVoteUp:
    case kResultVoteDown:
        if (waitingForVote || results.boardPending() || !level) break;
        results.voteSent();
        waitingForVote = true;
        netVote(level->levelId, action == kResultVoteUp ? '+' : '-');
        break;
    }
    return true;
}

// Sends the last run to the level's board, once: the button is gone for
// good when the run went out; the spinner keeps the screen until the answer.
void PlayState::submitRun()
{
    if (waitingForVote || results.boardPending() || !boardRunReady(*this, gameMode())) return;
    if (!saveReplay(kBoardRunPath, *lastRun()) || !netSubmitRun(level->levelId, kBoardRunPath)) {
        logError("The run for the board of level %d was not sent", level->levelId);
        BoardReply reply = {kBoardServerError, 0, 0};
        results.boardSent();
        results.boardDone(reply);
        return;
    }
    results.boardSent();
    setOverlay(widgets.spinner);
    setOverlayActive(widgets.spinner != nullptr);
    slideIn(widgets.spinner);
}

void PlayState::onEvent(const GSEvent &event, bool isCurrent, int flag)
{
    (void)isCurrent, (void)flag;
    if (event.id != kNetEventRunVerified && event.id != kNetEventRunFailed) return;
    if (!results.boardPending()) return;  // not a run this screen sent
    if (overlay() == widgets.spinner) setOverlayActive(false);
    slideOut(widgets.spinner);
    const BoardReply reply = netBoardReply(event.id, event.arg1);
    logInfo("Board answer for level %d: outcome %d, rank %d", level ? level->levelId : 0, reply.outcome, reply.rank);
    results.boardDone(reply);
}

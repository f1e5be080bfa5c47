// The play state's side of the results panel: what it is opened with when a
// level is finished, and where its buttons lead.
#include "GameEvents.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "util/Settings.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "online/NetInterface.h"
#include "play/PlayState.h"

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
    GenericElement *const controls[] = {w.btnPause, w.btnRevBack, w.btnLeft,  w.btnRight,
                                        w.btnNext,  w.btnVoteUp,  w.btnVoteDown};
    for (GenericElement *e : controls) slideOut(e);
}

bool isOnlineMode(int mode) { return mode == kModeDownloaded || mode == kModeOnline; }

}  // namespace

void PlayState::openResults(int previousBest)
{
    const int mode = gameMode();
    const bool hasNext = getInt(params(), kParamsSlotBrowser, "hasNext", 0) != 0;
    const int id = level ? level->levelId : 0;
    ResultOptions options = {};
    options.showBest = !playTestFlag();
    options.offerNext = !playTestFlag() && ((mode == kModeCampaign) || (mode == kModeDownloaded && hasNext));
    options.nextIsEnd = mode == kModeCampaign && !hasNext;
    options.offerVote = !playTestFlag() && isOnlineMode(mode) && netConnectionAllowed() && netLoggedIn() &&
                        localVote(id) == 0;
    slidePlayControls(*this, false);
    results.open(summariseResult(scoring, stars, elapsedMs, previousBest), options);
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
        switchTo(playTestFlag() ? kStateEditor : kStateSlotBrowser, kSlideFromLeft);
        break;
    case kResultRetry:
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

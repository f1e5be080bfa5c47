#include "online/NetInterface.h"

#include "online/NetMan.h"
#include "online/NetManState.h"

bool netConnectionAllowed() { return isConnectionAllowed(); }
void netSetConnectionAllowed(bool allowed) { setConnectionAllowed(allowed); }
bool netLoggedIn() { return isLoggedIn(); }
bool netVote(int levelId, char value) { return do_vote(levelId, value) == 0; }
int netTakeVoteDone() { return takeVoteDone(); }
int netTakeVoteResult() { return takeVoteResult(); }
int netSendLevel(const char *path) { return do_sendlevel(path); }
int netSendLevelWithRun(const char *levelPath, const char *runPath) { return do_sendlevel_run(levelPath, runPath); }
int netLastFailure() { return net().failure; }

void netFailureTags(int failure, const char **title, const char **text)
{
    switch (failure) {
    case kNetFailNoServer:
        *title = "CONNECTION_FAIL1";
        *text = "CONNECTION_FAIL2";
        break;
    case kNetFailTimeout:
        *title = "NET_TIMEOUT1";
        *text = "NET_TIMEOUT2";
        break;
    default:
        *title = "NET_SERVER_ERROR1";
        *text = "NET_SERVER_ERROR2";
        break;
    }
}

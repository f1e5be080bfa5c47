#include "online/NetInterface.h"

// Without the network manager no request is ever started, so no vote can
// finish and its result stays "none".
bool netConnectionAllowed() { return false; }
bool netLoggedIn() { return false; }
bool netVote(int levelId, char value)
{
    (void)levelId;
    (void)value;
    return false;
}
int netTakeVoteDone() { return 0; }
int netTakeVoteResult() { return -1; }

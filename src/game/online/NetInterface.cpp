#include "online/NetInterface.h"

#include "online/NetMan.h"

bool netConnectionAllowed() { return isConnectionAllowed(); }
void netSetConnectionAllowed(bool allowed) { setConnectionAllowed(allowed); }
bool netLoggedIn() { return isLoggedIn(); }
bool netVote(int levelId, char value) { return do_vote(levelId, value) == 0; }
int netTakeVoteDone() { return takeVoteDone(); }
int netTakeVoteResult() { return takeVoteResult(); }
int netSendLevel(const char *path) { return do_sendlevel(path); }

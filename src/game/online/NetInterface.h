// The few network operations the play screen, the main menu, the splash and
// the editor need, forwarded to the network manager (NetMan.h).
#pragma once

// The player's consent to go online.
bool netConnectionAllowed();
void netSetConnectionAllowed(bool allowed);
// A session with the level server exists.
bool netLoggedIn();
// Starts a vote ('+' or '-') on a level; false when it cannot start.
bool netVote(int levelId, char value);
// 1 (and clears the flag) when a vote finished since the last call, else 0.
int netTakeVoteDone();
// The last vote's result (below 2: accepted); stores -1.
int netTakeVoteResult();
// Starts the upload of a level file; 0 when it started, 1 otherwise.
int netSendLevel(const char *path);

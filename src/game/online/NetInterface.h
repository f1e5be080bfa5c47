// The few network operations the play screen needs: whether going online is
// allowed, whether the player is logged in, and a vote on a level with its
// completion report. Until the network manager arrives the connection counts
// as not allowed, so nothing here ever reaches the network.
#pragma once

// The player's consent to go online.
bool netConnectionAllowed();
// A session with the level server exists.
bool netLoggedIn();
// Starts a vote ('+' or '-') on a level; false when it cannot start.
bool netVote(int levelId, char value);
// 1 (and clears the flag) when a vote finished since the last call, else 0.
int netTakeVoteDone();
// The last vote's result (below 2: accepted); stores -1.
int netTakeVoteResult();

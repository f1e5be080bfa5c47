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
// The last vote's result (below kNetVoteRefused: accepted); stores kNetVoteNone.
int netTakeVoteResult();
// What a vote came to.
enum NetVoteResult {
    kNetVoteNone = -1,     // no vote finished since the last take
    kNetVoteCounted = 0,   // the answer "0"
    kNetVoteRepeated = 1,  // "1": the player voted on this level before
    kNetVoteRefused = 2,   // anything else (own level, unknown level, no answer)
};
// Starts the upload of a level file; 0 when it started, 1 otherwise.
int netSendLevel(const char *path);
// The same with the replay file of the author's clear run, which the server
// plays again instead of trusting the level's beaten word.
int netSendLevelWithRun(const char *levelPath, const char *runPath);

// Why the last network request failed, as the player is told.
enum NetFailure {
    kNetFailNone,      // it did not fail
    kNetFailNoServer,  // no server answered the connection
    kNetFailServer,    // the server answered with an error or nonsense
    kNetFailTimeout,   // the server took too long or fell silent
};
int netLastFailure();
// The language tags of the title and the line that tell the player about
// `failure` (kNetFailNone tells of a server error).
void netFailureTags(int failure, const char **title, const char **text);

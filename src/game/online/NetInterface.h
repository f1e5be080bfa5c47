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

// Sends a finished run (a replay file) to the level's board; false when it
// cannot start (a request still runs). The answer comes to the current state
// as kNetEventRunVerified or kNetEventRunFailed (NetMan.h).
bool netSubmitRun(int levelId, const char *runPath);
// What became of a run sent to a board, as the player is told.
enum BoardOutcome {
    kBoardKept,         // the player's new best on the board
    kBoardBestStays,    // verified, but the player's better run stays
    kBoardRejected,     // played again, the server refused it
    kBoardWait,         // too many runs from here lately
    kBoardNoServer,     // no server answered
    kBoardServerError,  // the server failed or answered nonsense
    kBoardTimeout,      // the server took too long
};
struct BoardReply {
    int outcome;    // BoardOutcome
    int rank;       // place on the board (1 first); kBoardKept and kBoardBestStays only
    int elapsedMs;  // this run's time as the server verified it; the same
};
// The reply that a run event (its id and arg1, the upload code) stands for;
// a verified run is read from the stored answer.
BoardReply netBoardReply(int eventId, int code);
// The language tag of the line that tells the player about `outcome`.
const char *boardReplyTag(int outcome);

// What the level server's answers to a login, an upload, a vote, a run and
// a board say. The answers are bytes from the network: every reader checks their
// length before it looks at a byte.
#pragma once

#include <string>

#include "online/NetEvents.h"

// A login answer: "0" and the user id (4 bytes, little-endian), or a one
// character refusal. The values are the login events' ids.
enum LoginAnswer {
    kLoginAnswerAccepted = kNetLoginAccepted,
    kLoginAnswerRefused = kNetLoginRefused,          // "1": wrong name or password
    kLoginAnswerLocked = kNetLoginLocked,            // "2": the name is locked
    kLoginAnswerCoolingDown = kNetLoginCoolingDown,  // "3": too many tries, wait
    kLoginAnswerUnreadable = kNetLoginUnreadable,    // anything else, a "0" too short for its id included
};

// Reads a login answer; `userId` is set only when it is accepted.
LoginAnswer readLoginAnswer(const std::string &answer, int *userId);
// True when an upload answer says the level was stored ("0" and its id);
// otherwise `refusal` gets the upload code of the reason after the "1".
bool readUploadAnswer(const std::string &answer, int *refusal);
// The upload code of a refusal's reason character (kUploadCodeUnknown when
// it is none the game knows).
int uploadCode(char reason);
// A vote answer: kNetVoteCounted, kNetVoteRepeated or kNetVoteRefused (NetInterface.h).
int readVoteAnswer(const std::string &answer);

// Upload codes of the refusals of a run (an upload with its clear run, or
// a run sent to a board), after those uploadCode already knows.
enum RunRefusalCode {
    kUploadCodeRunInvalid = 13,     // "v": not a replay of this level and logic
    kUploadCodeRunTooLong = 14,     // "t": more frames than the server allows
    kUploadCodeRunUnfinished = 15,  // "n": it does not finish the level with every star
    kUploadCodeRunWait = 16,        // "w": too many runs from this address lately
};

// What the server made of a run sent to a level's board.
enum RunAnswer {
    kRunAnswerKept = 0,        // "0": the player's new best
    kRunAnswerBestStays = 1,   // "2": verified, the best kept stays
    kRunAnswerRefused = 2,     // "1" and a reason
    kRunAnswerUnreadable = 3,  // anything else, a "0" or "2" too short included
};

// A verified run: its place on the board and what it was verified at.
struct RunStanding {
    int rank;
    int frames;
    int elapsedMs;
    int score;
};

// Reads a run answer; `standing` is set only when the run was verified,
// `refusal` (an upload code) only when it was refused.
RunAnswer readRunAnswer(const std::string &answer, RunStanding *standing, int *refusal);

const int kBoardRuns = 10;       // runs a board answer holds at most
const int kBoardNameBytes = 32;  // a player name and its NUL

struct BoardRunEntry {
    int runId;  // what a run download asks for
    char player[kBoardNameBytes];
    int frames;
    int elapsedMs;
    int score;
};

struct LevelBoard {
    int count;  // runs in `runs`, best first
    BoardRunEntry runs[kBoardRuns];
    int ownRank;        // 0: the player has no run here
    BoardRunEntry own;  // the player's best (player name empty)
};

// Reads a board answer; false, with `board` emptied, when it is a refusal
// or does not hold what it says (every length checked).
bool readBoardAnswer(const std::string &answer, LevelBoard *board);

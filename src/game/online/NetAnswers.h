// What the level server's short answers to a login, an upload and a vote
// say. The answers are bytes from the network: every reader checks their
// length before it looks at a byte.
#pragma once

#include <string>

#include "online/NetEvents.h"

// A login answer: "0" and the user id (4 bytes, little-endian), or a one
// character refusal. The values are the login events' ids.
enum LoginAnswer {
    kLoginAnswerAccepted = kNetLoginAccepted,
    kLoginAnswerRefused = kNetLoginRefused,            // "1": wrong name or password
    kLoginAnswerLocked = kNetLoginLocked,              // "2": the name is locked
    kLoginAnswerCoolingDown = kNetLoginCoolingDown,    // "3": too many tries, wait
    kLoginAnswerUnreadable = kNetLoginUnreadable,      // anything else, a "0" too short for its id included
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

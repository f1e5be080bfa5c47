/*
 * Forwards the network calls the screens need to the network manager. It also turns the manager's
 * failure reasons and run events into the outcomes and language tags shown to the player. A run's
 * reply comes from the event id and the upload code. Only a verified run reads the stored answer
 * itself, and an answer without a sensible place and time reads as a server error.
 */
#include "online/NetInterface.h"

#include <string>

#include "online/NetAnswers.h"
#include "online/NetMan.h"
#include "online/NetManState.h"

bool netConnectionAllowed() { return isConnectionAllowed(); }
void netSetConnectionAllowed(bool allowed) { setConnectionAllowed(allowed); }
bool netLoggedIn() { return isLoggedIn(); }
// do_vote returns 0 when the request started, so true means the vote was sent, not that it was
// counted.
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
    // kNetFailNone and kNetFailServer both land here.
    default:
        *title = "NET_SERVER_ERROR1";
        *text = "NET_SERVER_ERROR2";
        break;
    }
}

bool netSubmitRun(int levelId, const char *runPath) { return do_submit_run(levelId, runPath) == 0; }

namespace {

// A failed transfer, by what the last request ran into.
int transferOutcome(int failure)
{
    switch (failure) {
    case kNetFailNoServer:
        return kBoardNoServer;
    case kNetFailTimeout:
        return kBoardTimeout;
    default:
        return kBoardServerError;
    }
}

int refusalOutcome(int code)
{
    switch (code) {
    // A transfer that never got an answer is told apart by what the last request ran into.
    case kUploadCodeTransferFailed:
        return transferOutcome(netLastFailure());
    case kUploadCodeRunInvalid:
    case kUploadCodeRunTooLong:
    case kUploadCodeRunUnfinished:
        return kBoardRejected;
    case kUploadCodeRunWait:
        return kBoardWait;
    default:
        return kBoardServerError;  // not logged in, no such level, could not store ...
    }
}

// A verified run as stored; a place or time that no board can hold is the
// server's fault.
BoardReply verifiedReply()
{
    // Stays a server error unless the answer proves a verified run.
    BoardReply reply = {kBoardServerError, 0, 0};
    std::string answer;
    // getData fails when no request has ever created the lock.
    if (getData(answer) != 0) return reply;
    RunStanding standing;
    int refusal = 0;
    const RunAnswer said = readRunAnswer(answer, &standing, &refusal);
    if (said != kRunAnswerKept && said != kRunAnswerBestStays) return reply;
    // A rank below 1 or a negative time cannot stand on a board, so either is treated as a server
    // error.
    if (standing.rank < 1 || standing.elapsedMs < 0) return reply;
    reply.outcome = said == kRunAnswerKept ? kBoardKept : kBoardBestStays;
    reply.rank = standing.rank;
    reply.elapsedMs = standing.elapsedMs;
    return reply;
}

}  // namespace

BoardReply netBoardReply(int eventId, int code)
{
    // Any other event id maps through its code alone.
    if (eventId == kNetEventRunVerified) return verifiedReply();
    BoardReply reply = {refusalOutcome(code), 0, 0};
    return reply;
}

const char *boardReplyTag(int outcome)
{
    switch (outcome) {
    case kBoardKept:
        return "BOARD_KEPT";
    case kBoardBestStays:
        return "BOARD_BEST_STAYS";
    case kBoardRejected:
        return "BOARD_REJECTED";
    case kBoardWait:
        return "BOARD_WAIT";
    case kBoardNoServer:
        return "BOARD_NO_SERVER";
    case kBoardTimeout:
        return "BOARD_TIMEOUT";
    default:
        return "BOARD_SERVER_ERROR";
    }
}

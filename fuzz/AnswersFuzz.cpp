// The level server's answers to a login, an upload, a vote, a run and a
// board, as the network thread reads them. Every input is read as all five.
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/NetAnswers.h"
#include "online/NetMan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string answer((const char *)data, size);
    int userId = 0;
    const LoginAnswer said = readLoginAnswer(answer, &userId);
    if (said == kLoginAnswerAccepted && size < 5) abort();
    int refusal = 0;
    if (!readUploadAnswer(answer, &refusal) && (refusal < 1 || refusal > kUploadCodeRunWait)) abort();
    const int vote = readVoteAnswer(answer);
    if (vote < 0 || vote > 2) abort();
    RunStanding standing = {};
    const RunAnswer run = readRunAnswer(answer, &standing, &refusal);
    if ((run == kRunAnswerKept || run == kRunAnswerBestStays) && size < 17) abort();
    LevelBoard board;
    if (readBoardAnswer(answer, &board)) {
        if (board.count < 0 || board.count > kBoardRuns || board.ownRank < 0) abort();
        for (int i = 0; i < board.count; ++i)
            if (!memchr(board.runs[i].player, 0, sizeof board.runs[i].player)) abort();
    } else if (board.count != 0) {
        abort();
    }
    return 0;
}

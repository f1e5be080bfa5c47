#include "online/NetAnswers.h"

#include <cstdint>
#include <cstring>

#include "online/NetInterface.h"
#include "online/NetMan.h"

LoginAnswer readLoginAnswer(const std::string &answer, int *userId)
{
    const char first = answer.empty() ? 0 : answer[0];
    if (first == '0' && answer.size() >= 5) {
        *userId = (int)((uint32_t)(uint8_t)answer[1] | (uint32_t)(uint8_t)answer[2] << 8 |
                        (uint32_t)(uint8_t)answer[3] << 16 | (uint32_t)(uint8_t)answer[4] << 24);
        return kLoginAnswerAccepted;
    }
    switch (first) {
    case '1': return kLoginAnswerRefused;
    case '2': return kLoginAnswerLocked;
    case '3': return kLoginAnswerCoolingDown;
    default: return kLoginAnswerUnreadable;
    }
}

int uploadCode(char reason)
{
    static const char reasons[] = "sup xrkcfo[";
    static const int codes[] = {1, 2, 5, -1, 6, 7, 8, 9, 10, 11, 12};
    if (reason == 'l') return 8;
    const char *at = reason ? strchr(reasons, reason) : nullptr;
    if (!at || codes[at - reasons] < 0) return kUploadCodeUnknown;
    return codes[at - reasons];
}

bool readUploadAnswer(const std::string &answer, int *refusal)
{
    if (!answer.empty() && answer[0] == '0') return true;
    *refusal = uploadCode(answer.size() > 1 ? answer[1] : 0);
    return false;
}

int readVoteAnswer(const std::string &answer)
{
    const char first = answer.empty() ? 0 : answer[0];
    return first == '0' ? kNetVoteCounted : first == '1' ? kNetVoteRepeated : kNetVoteRefused;
}

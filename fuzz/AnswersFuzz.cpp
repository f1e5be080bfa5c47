// The level server's answers to a login, an upload and a vote, as the
// network thread reads them. Every input is read as all three.
#include <cstdlib>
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
    if (!readUploadAnswer(answer, &refusal) && (refusal < 1 || refusal > 12)) abort();
    const int vote = readVoteAnswer(answer);
    if (vote < 0 || vote > 2) abort();
    return 0;
}

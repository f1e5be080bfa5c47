/*
 * Reads the level server's answers. Each is a string whose first byte is the outcome character and
 * whose rest holds little-endian 32-bit words and NUL-ended texts. AnswerReader walks those bytes
 * from the second one. Its first short read marks it failed and moves it to the end, so every
 * later read also fails and returns 0 or an empty text. Callers therefore check ok() once, after a
 * batch of reads.
 */
#include "online/NetAnswers.h"

#include <cstdint>
#include <cstring>

#include "online/NetInterface.h"
#include "online/NetMan.h"

namespace {

// Reads the answer from its start to its end, never past it.
class AnswerReader {
public:
    explicit AnswerReader(const std::string &answer) : answer_(answer) {}
    bool ok() const { return ok_; }
    int u32()
    {
        // Four bytes must remain; fail moves at_ to the end, so it never passes the size.
        if (answer_.size() - at_ < 4) return fail();
        uint32_t value = 0;
        // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
        for (int i = 0; i < 4; ++i) value |= (uint32_t)(uint8_t)answer_[at_ + i] << (8 * i);
        at_ += 4;
        return (int)value;
    }
    // A NUL-ended text of at most `capacity` - 1 bytes.
    void text(char *dest, size_t capacity)
    {
        size_t end = answer_.find('\0', at_);
        // The text and its NUL must both fit: with capacity 32, a 31-byte text fits and a 32-byte
        // one fails.
        if (end == std::string::npos || end - at_ >= capacity) {
            dest[0] = 0;
            fail();
            return;
        }
        memcpy(dest, answer_.data() + at_, end - at_);
        dest[end - at_] = 0;
        // Skips the NUL, so the next read starts after it.
        at_ = end + 1;
    }

private:
    int fail()
    {
        ok_ = false;
        at_ = answer_.size();
        return 0;
    }
    const std::string &answer_;
    size_t at_ = 1;  // after the first byte, the outcome
    bool ok_ = true;
};

void readRunNumbers(AnswerReader &in, BoardRunEntry *run)
{
    run->runId = in.u32();
    run->frames = in.u32();
    run->elapsedMs = in.u32();
    run->score = in.u32();
}

}  // namespace

LoginAnswer readLoginAnswer(const std::string &answer, int *userId)
{
    const char first = answer.empty() ? 0 : answer[0];
    // A '0' with fewer than four id bytes falls through to the switch, where '0' has no case, so
    // it reads as unreadable.
    if (first == '0' && answer.size() >= 5) {
        *userId = (int)((uint32_t)(uint8_t)answer[1] | (uint32_t)(uint8_t)answer[2] << 8 |
                        (uint32_t)(uint8_t)answer[3] << 16 | (uint32_t)(uint8_t)answer[4] << 24);
        return kLoginAnswerAccepted;
    }
    switch (first) {
    case '1':
        return kLoginAnswerRefused;
    case '2':
        return kLoginAnswerLocked;
    case '3':
        return kLoginAnswerCoolingDown;
    default:
        return kLoginAnswerUnreadable;
    }
}

int uploadCode(char reason)
{
    switch (reason) {
    case 'v':
        return kUploadCodeRunInvalid;
    case 't':
        return kUploadCodeRunTooLong;
    case 'n':
        return kUploadCodeRunUnfinished;
    case 'w':
        return kUploadCodeRunWait;
    default:
        break;
    }
    static const char reasons[] = "sup xrkcfo[";
    static const int codes[] = {1, 2, 5, -1, 6, 7, 8, 9, 10, 11, 12};
    if (reason == 'l') return 8;
    // A NUL reason is turned away first, because strchr would find the string's own terminator.
    // The character's position in reasons picks the entry of codes at the same place, and a
    // negative entry counts as unknown.
    const char *at = reason ? strchr(reasons, reason) : nullptr;
    if (!at || codes[at - reasons] < 0) return kUploadCodeUnknown;
    return codes[at - reasons];
}

bool readUploadAnswer(const std::string &answer, int *refusal)
{
    // A '0' leaves refusal unset. A missing reason character reads as 0 and so gives
    // kUploadCodeUnknown.
    if (!answer.empty() && answer[0] == '0') return true;
    *refusal = uploadCode(answer.size() > 1 ? answer[1] : 0);
    return false;
}

int readVoteAnswer(const std::string &answer)
{
    const char first = answer.empty() ? 0 : answer[0];
    // An empty answer counts as refused.
    return first == '0' ? kNetVoteCounted : first == '1' ? kNetVoteRepeated : kNetVoteRefused;
}

RunAnswer readRunAnswer(const std::string &answer, RunStanding *standing, int *refusal)
{
    const char first = answer.empty() ? 0 : answer[0];
    if (first == '1') {
        *refusal = uploadCode(answer.size() > 1 ? answer[1] : 0);
        return kRunAnswerRefused;
    }
    if (first != '0' && first != '2') return kRunAnswerUnreadable;
    AnswerReader in(answer);
    RunStanding read;
    read.rank = in.u32();
    read.frames = in.u32();
    read.elapsedMs = in.u32();
    read.score = in.u32();
    // The fields are read into a local first, so a short answer leaves standing untouched.
    if (!in.ok()) return kRunAnswerUnreadable;
    *standing = read;
    return first == '0' ? kRunAnswerKept : kRunAnswerBestStays;
}

bool readBoardAnswer(const std::string &answer, LevelBoard *board)
{
    // Zeroed first, so every false return leaves the board empty.
    memset(board, 0, sizeof *board);
    if (answer.empty() || answer[0] != '0') return false;
    AnswerReader in(answer);
    int count = in.u32();
    // A negative or too large count is rejected before any entry is read into runs.
    if (count < 0 || count > kBoardRuns) return false;
    // Each entry is a name text followed by four words; the loop stops at the first failed read.
    for (int i = 0; i < count && in.ok(); ++i) {
        in.text(board->runs[i].player, sizeof board->runs[i].player);
        readRunNumbers(in, &board->runs[i]);
    }
    board->ownRank = in.u32();
    readRunNumbers(in, &board->own);
    if (!in.ok() || board->ownRank < 0) {
        memset(board, 0, sizeof *board);
        return false;
    }
    // count is set only after every read has succeeded.
    board->count = count;
    return true;
}

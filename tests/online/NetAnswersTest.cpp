// The level server's answers, read with their lengths checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "online/NetAnswers.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"

// Each login answer starts with an outcome character. Only '0' has more to it: four little-endian
// bytes of user id, and any bytes after them are ignored. '1' to '3' each map to their own
// outcome, and every other start is unreadable.
TEST(NetAnswers, LoginAnswersAreReadOnlyAsFarAsTheyReach)
{
    // One answer and the outcome and id expected for it; an embedded NUL or a missing byte needs
    // the explicit length given to std::string.
    struct Case {
        std::string answer;
        LoginAnswer said;
        int userId;  // checked when accepted
    } cases[] = {
        {std::string("0\x01\x00\x00\x00", 5), kLoginAnswerAccepted, 1},
        {std::string("0\x10\x27\x00\x00tail", 9), kLoginAnswerAccepted, 10000},
        {std::string("0\xff\xff\xff\x7f", 5), kLoginAnswerAccepted, 0x7fffffff},
        {std::string("0\x01\x00\x00", 4), kLoginAnswerUnreadable, 0},  // too short for its id
        {"0", kLoginAnswerUnreadable, 0},
        {"", kLoginAnswerUnreadable, 0},
        {"1", kLoginAnswerRefused, 0},
        {"2", kLoginAnswerLocked, 0},
        {"3", kLoginAnswerCoolingDown, 0},
        {"4", kLoginAnswerUnreadable, 0},
        {"<html>", kLoginAnswerUnreadable, 0},
    };
    // Every case runs against the same sentinel, so a case that sets the id when it should not
    // shows up as a changed value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // -5 is never a valid id here, so it can only survive if readLoginAnswer leaves the id
        // alone, as the four-byte "0" answer must.
        int userId = -5;
        EXPECT_EQ(readLoginAnswer(c.answer, &userId), c.said);
        // For the case "0\x10\x27\x00\x00tail" the id is 0x2710 = 10000; the trailing "tail" is
        // not read.
        EXPECT_EQ(userId, c.said == kLoginAnswerAccepted ? c.userId : -5) << "the id is only set when accepted";
    }
}

// An upload answer "0" followed by anything is stored. "1" followed by a letter looks the letter
// up for a refusal code; a missing, NUL or unknown letter gives kUploadCodeUnknown.
TEST(NetAnswers, UploadAndVoteAnswersMapToTheirCodes)
{
    struct Upload {
        std::string answer;
        bool stored;
        int refusal;
    } uploads[] = {
        {"010000", true, 0},
        {"1s", false, 1},
        {"1p", false, 5},
        {"1l", false, 8},
        {"1v", false, kUploadCodeRunInvalid},  // an upload with its clear run
        {"1n", false, kUploadCodeRunUnfinished},
        {"1 ", false, kUploadCodeUnknown},  // a reason the table skips
        {"1", false, kUploadCodeUnknown},
        {"", false, kUploadCodeUnknown},
        {std::string("1\0", 2), false, kUploadCodeUnknown},
        {"1?", false, kUploadCodeUnknown},
    };
    // The refusal is compared only for refused answers, so whether a stored answer writes it is
    // not tested.
    for (const Upload &u : uploads) {
        SCOPED_TRACE(u.answer);
        int refusal = -1;
        EXPECT_EQ(readUploadAnswer(u.answer, &refusal), u.stored);
        if (!u.stored) {
            EXPECT_EQ(refusal, u.refusal);
        }
    }
    // Only "0" and "1" are understood; empty or any other answer counts as refused.
    EXPECT_EQ(readVoteAnswer("0"), kNetVoteCounted);
    EXPECT_EQ(readVoteAnswer("1"), kNetVoteRepeated);
    EXPECT_EQ(readVoteAnswer(""), kNetVoteRefused);
    EXPECT_EQ(readVoteAnswer("x"), kNetVoteRefused);
}

namespace {

// Lays out a 32-bit value low byte first, the order the answers are read in; 10000 = 0x2710 gives
// the bytes 10 27 00 00.
std::string le32(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xff);
    return out;
}

// Sixteen bytes, the four values in the order given; the tests below feed them in the order their
// structs are brace-initialized.
std::string numbers(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return le32(a) + le32(b) + le32(c) + le32(d); }

}  // namespace

// A run answer is '0' (kept) or '2' (best stays) followed by 16 bytes of standing, or '1' with a
// reason letter. A standing even one byte short makes the whole answer unreadable.
TEST(NetAnswers, RunAnswersAreReadOnlyAsFarAsTheyReach)
{
    struct Case {
        std::string answer;
        RunAnswer said;
        RunStanding standing;  // checked when verified
        int refusal;           // checked when refused
    } cases[] = {
        {"0" + numbers(1, 600, 10000, 2500), kRunAnswerKept, {1, 600, 10000, 2500}, 0},
        {"2" + numbers(7, 900, 15000, 100) + "tail", kRunAnswerBestStays, {7, 900, 15000, 100}, 0},
        {"0" + numbers(1, 600, 10000, 2500).substr(0, 15), kRunAnswerUnreadable, {}, 0},  // one byte short
        {"2", kRunAnswerUnreadable, {}, 0},
        {"", kRunAnswerUnreadable, {}, 0},
        {"<html>", kRunAnswerUnreadable, {}, 0},
        {"1v", kRunAnswerRefused, {}, kUploadCodeRunInvalid},
        {"1t", kRunAnswerRefused, {}, kUploadCodeRunTooLong},
        {"1n", kRunAnswerRefused, {}, kUploadCodeRunUnfinished},
        {"1w", kRunAnswerRefused, {}, kUploadCodeRunWait},
        {"1u", kRunAnswerRefused, {}, 2},
        {"1", kRunAnswerRefused, {}, kUploadCodeUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Sentinels again: the standing may change only for the two verified outcomes, and the
        // refusal only for a refused one.
        RunStanding standing = {-5, -5, -5, -5};
        int refusal = -5;
        EXPECT_EQ(readRunAnswer(c.answer, &standing, &refusal), c.said);
        // Unreadable and refused answers must both leave all four standing fields at -5.
        bool verified = c.said == kRunAnswerKept || c.said == kRunAnswerBestStays;
        RunStanding expected = verified ? c.standing : RunStanding{-5, -5, -5, -5};
        EXPECT_EQ(standing.rank, expected.rank);
        EXPECT_EQ(standing.frames, expected.frames);
        EXPECT_EQ(standing.elapsedMs, expected.elapsedMs);
        EXPECT_EQ(standing.score, expected.score);
        EXPECT_EQ(refusal, c.said == kRunAnswerRefused ? c.refusal : -5);
    }
}

// A board answer is '0', a count, that many runs (a NUL-ended name then 16 bytes), then the
// player's own entry (rank then 16 bytes). Any flaw refuses the board whole, with count and
// ownRank back to zero.
TEST(NetAnswers, BoardAnswersHoldWhatTheySayOrAreRefusedWhole)
{
    const std::string ann = std::string("ann\0", 4) + numbers(10001, 600, 10000, 2500);
    const std::string bob = std::string("bob\0", 4) + numbers(10002, 660, 11000, 2400);
    // Twenty bytes: the player's own rank 2, then the same four values bob's run carries.
    const std::string own = le32(2) + numbers(10002, 660, 11000, 2400);
    const std::string noOwn = le32(0) + numbers(0, 0, 0, 0);
    // Thirty-one name bytes plus the NUL are accepted; one more byte is refused.
    const std::string longName = std::string(31, 'n') + '\0' + numbers(1, 1, 1, 1);
    const std::string tooLongName = std::string(32, 'n') + '\0' + numbers(1, 1, 1, 1);
    std::string ten;
    for (int i = 0; i < kBoardRuns; ++i) ten += ann;
    struct Case {
        const char *what;
        std::string answer;
        bool read;
        int count;
        int ownRank;
    } cases[] = {
        {"two runs and the player's own", "0" + le32(2) + ann + bob + own, true, 2, 2},
        {"an empty board", "0" + le32(0) + noOwn, true, 0, 0},
        {"a full board", "0" + le32(kBoardRuns) + ten + noOwn, true, kBoardRuns, 0},
        {"a name of 31 bytes", "0" + le32(1) + longName + noOwn, true, 1, 0},
        {"a name of 32 bytes", "0" + le32(1) + tooLongName + noOwn, false, 0, 0},
        {"more runs than a board holds", "0" + le32(kBoardRuns + 1) + ten + ann + noOwn, false, 0, 0},
        {"a count past the runs sent", "0" + le32(3) + ann + bob + own, false, 0, 0},
        {"a negative count", "0" + le32(0xffffffff) + noOwn, false, 0, 0},
        {"a name without its NUL", "0" + le32(1) + "ann", false, 0, 0},
        {"the player's own cut short", "0" + le32(1) + ann + own.substr(0, 19), false, 0, 0},
        {"no player's own", "0" + le32(1) + ann, false, 0, 0},
        {"a negative rank", "0" + le32(0) + le32(0x80000000) + numbers(0, 0, 0, 0), false, 0, 0},
        {"a refusal", "1", false, 0, 0},
        {"nothing", "", false, 0, 0},
        {"just the outcome", "0", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LevelBoard board;
        // Filling the board with non-zero bytes proves readBoardAnswer sets count and ownRank
        // itself on every path, failures included.
        memset(&board, 0x5a, sizeof board);
        EXPECT_EQ(readBoardAnswer(c.answer, &board), c.read);
        EXPECT_EQ(board.count, c.count);
        EXPECT_EQ(board.ownRank, c.ownRank);
    }
    // A second read checks where the bytes land: the values after each name become runId, frames,
    // elapsedMs and score, and the own entry's first value becomes ownRank.
    LevelBoard board;
    ASSERT_TRUE(readBoardAnswer("0" + le32(2) + ann + bob + own, &board));
    EXPECT_STREQ(board.runs[0].player, "ann");
    EXPECT_STREQ(board.runs[1].player, "bob");
    EXPECT_EQ(board.runs[1].runId, 10002);
    EXPECT_EQ(board.runs[1].frames, 660);
    EXPECT_EQ(board.runs[1].elapsedMs, 11000);
    EXPECT_EQ(board.runs[1].score, 2400);
    EXPECT_EQ(board.own.runId, 10002);
    EXPECT_EQ(board.own.score, 2400);
}

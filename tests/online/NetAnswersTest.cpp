// The level server's short answers, read with their lengths checked.
#include <gtest/gtest.h>

#include <string>

#include "online/NetAnswers.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"

TEST(NetAnswers, LoginAnswersAreReadOnlyAsFarAsTheyReach)
{
    struct Case {
        std::string answer;
        LoginAnswer said;
        int userId;   // checked when accepted
    } cases[] = {
        {std::string("0\x01\x00\x00\x00", 5), kLoginAnswerAccepted, 1},
        {std::string("0\x10\x27\x00\x00tail", 9), kLoginAnswerAccepted, 10000},
        {std::string("0\xff\xff\xff\x7f", 5), kLoginAnswerAccepted, 0x7fffffff},
        {std::string("0\x01\x00\x00", 4), kLoginAnswerUnreadable, 0},   // too short for its id
        {"0", kLoginAnswerUnreadable, 0},
        {"", kLoginAnswerUnreadable, 0},
        {"1", kLoginAnswerRefused, 0},
        {"2", kLoginAnswerLocked, 0},
        {"3", kLoginAnswerCoolingDown, 0},
        {"4", kLoginAnswerUnreadable, 0},
        {"<html>", kLoginAnswerUnreadable, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        int userId = -5;
        EXPECT_EQ(readLoginAnswer(c.answer, &userId), c.said);
        EXPECT_EQ(userId, c.said == kLoginAnswerAccepted ? c.userId : -5) << "the id is only set when accepted";
    }
}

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
        {"1 ", false, kUploadCodeUnknown},   // a reason the table skips
        {"1", false, kUploadCodeUnknown},
        {"", false, kUploadCodeUnknown},
        {std::string("1\0", 2), false, kUploadCodeUnknown},
        {"1?", false, kUploadCodeUnknown},
    };
    for (const Upload &u : uploads) {
        SCOPED_TRACE(u.answer);
        int refusal = -1;
        EXPECT_EQ(readUploadAnswer(u.answer, &refusal), u.stored);
        if (!u.stored) {
            EXPECT_EQ(refusal, u.refusal);
        }
    }
    EXPECT_EQ(readVoteAnswer("0"), kNetVoteCounted);
    EXPECT_EQ(readVoteAnswer("1"), kNetVoteRepeated);
    EXPECT_EQ(readVoteAnswer(""), kNetVoteRefused);
    EXPECT_EQ(readVoteAnswer("x"), kNetVoteRefused);
}

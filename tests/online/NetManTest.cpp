// The network manager against the real level server (in this process, on a
// free port, with a fresh database), and against a hand-made server that
// sends broken, oversized or slow answers.
#include <atomic>
#include <chrono>

#include "OnlineFixture.h"
#include "online/LevelList.h"
#include "online/NetAnswers.h"
#include "online/NetEvents.h"
#include "online/NetInterface.h"

namespace {

using Events = std::vector<int>;

// Runs a level query to its end: it starts the request, waits for the worker, and delivers its
// events so the browser state records them. It then parses the raw answer kept by getData. A list
// left zeroed means the answer did not parse.
LevelListPage query(int type, const char *title, const char *idText, int page)
{
    LevelListPage list = {};
    setQueryType(type);
    EXPECT_EQ(do_getlevels_t(title, idText, page), 0);
    // The join must come before delivery, or events the worker has not yet posted would be missed.
    joinNetWorker();
    deliverEvents();
    std::string answer;
    EXPECT_EQ(getData(answer), 0);
    readLevelList(answer, &list);
    return list;
}

// A login with an unknown name creates the account. The requester state sees the start and the
// transfer, while the login state gets the verdict.
TEST_F(OnlineTest, FirstLoginCreatesTheAccountAndLaterOnesCheckThePassword)
{
    ASSERT_TRUE(logIn("ana", "secret"));
    EXPECT_EQ(requester.ids(), (Events{kNetLoginStarted, kNetTransferDone}));
    EXPECT_EQ(login.ids(), (Events{kNetLoginAccepted}));
    int id = getUserId();
    EXPECT_GT(id, 0);
    EXPECT_NE(readFile("cookie.txt").find("qsession"), std::string::npos) << "the session cookie is kept";

    // The recorder states keep events across requests, so each step clears them before checking
    // its own.
    clearEvents();
    EXPECT_FALSE(logIn("ana", "wrong"));
    EXPECT_EQ(login.ids(), (Events{kNetLoginRefused}));
    EXPECT_STREQ(getUserName(), "") << "a refused login empties the stored name";

    clearEvents();
    ASSERT_TRUE(logIn("ana", "secret"));
    EXPECT_EQ(getUserId(), id);
    // A second name gets an account of its own, so its id differs from the first.
    ASSERT_TRUE(logIn("bob", "other"));
    EXPECT_NE(getUserId(), id);
}

// A number of wrong passwords are refused plainly. The next one starts a cool-down that even the
// right password waits out. Names with a space or semicolon, or an empty name, are answered
// "locked".
TEST_F(OnlineTest, RepeatedWrongPasswordsStartACoolDownAndBadNamesAreRefusedHard)
{
    int freeFailures = 0;  // wrong passwords answered "1" before the lock
    // The account has to exist first, because a first login creates it instead of checking the
    // password.
    ASSERT_TRUE(logIn("cy", "right"));
    while (lockSeconds(freeFailures + 1) == 0) ++freeFailures;
    // freeFailures counts the failure numbers for which lockSeconds reports no lock. For example,
    // if lockSeconds is zero for 1 to 3 failures, three plain refusals come before the cool-down.
    for (int i = 0; i < freeFailures; ++i) {
        clearEvents();
        EXPECT_FALSE(logIn("cy", "nope"));
        EXPECT_EQ(login.ids(), (Events{kNetLoginRefused})) << "wrong password " << i + 1;
    }
    clearEvents();
    EXPECT_FALSE(logIn("cy", "nope"));
    EXPECT_EQ(login.ids(), (Events{kNetLoginCoolingDown}));
    clearEvents();
    EXPECT_FALSE(logIn("cy", "right")) << "even the right password waits out the cool-down";
    EXPECT_EQ(login.ids(), (Events{kNetLoginCoolingDown}));

    for (const char *name : {"", "has space", "semi;colon"}) {
        clearEvents();
        EXPECT_FALSE(logIn(name, "pw")) << name;
        EXPECT_EQ(login.ids(), (Events{kNetLoginLocked})) << name;
    }
}

// One uploaded level shows up in the newest list with its author and rating 0. It downloads back
// with the server's id written into the file. Uploading the same level again is refused with code
// 6.
TEST_F(OnlineTest, UploadQueryAndDownloadRoundTrip)
{
    ASSERT_TRUE(logIn("ana", "secret"));
    GSEvent done = upload(makeLevel("Cliffs", 1));
    EXPECT_EQ(requester.ids(), (Events{kNetUploadStarted, kNetUploadDone}));
    // uploadedId reads the digits that follow the outcome character in the last answer.
    int id = uploadedId();
    EXPECT_GE(id, kFirstLevelId);

    clearEvents();
    LevelListPage list = query(kQueryNewest, "", "", 1);
    EXPECT_EQ(browser.ids(), (Events{kNetQueryStarted, kNetTransferDone, kNetQueryListed}));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.page, 1);
    EXPECT_EQ(list.pageCount, 1);
    EXPECT_EQ((int)list.entries[0].id, id);
    EXPECT_STREQ(list.entries[0].title, "Cliffs");
    EXPECT_STREQ(list.entries[0].author, "ana");
    EXPECT_EQ(list.entries[0].rating, 0);

    ASSERT_EQ(do_download(id), 0);
    joinNetWorker();
    // The done flag is read and cleared in one call, so a second take sees 0.
    EXPECT_EQ(takeDownloadDone(), 1);
    EXPECT_EQ(takeDownloadDone(), 0) << "taking clears the flag";
    EXPECT_EQ(downloadSucceeded(), 1);
    Level level(0);
    ASSERT_TRUE(level.loadLevel(kNetDownloadPath));
    EXPECT_EQ(level.title, "Cliffs");
    EXPECT_EQ(level.levelId, id) << "the server's id travels in the file";
    EXPECT_EQ(level.author, "ana");
    EXPECT_EQ(level.uploaded, 1);

    done = upload(makeLevel("Cliffs", 1));
    EXPECT_EQ(done.id, kNetUploadFailed);
    EXPECT_EQ(done.arg1, 6) << "the same level twice";
}

// The reason code reaches the requester as the event's arg1. It is 2 before any login, 10 for a
// file that is not a level, and 5 for a level saved with beaten 0.
TEST_F(OnlineTest, UploadsTheServerRefusesCarryTheirReason)
{
    std::string good = makeLevel("Good", 2);
    // The explicit length keeps the bytes after the embedded NUL, so the file really is garbage,
    // not a short string.
    writeFile("garbled.qlv", std::string("ZQ\0 this is not a level", 24));
    EXPECT_EQ(upload(good).arg1, 2) << "not logged in";
    ASSERT_TRUE(logIn("ana", "secret"));
    struct Case {
        std::string path;
        int code;
    } cases[] = {
        {"garbled.qlv", 10},
        {makeLevel("Never finished", 3, 0), 5},
    };
    for (const Case &c : cases) {
        GSEvent event = upload(c.path);
        EXPECT_EQ(event.id, kNetUploadFailed) << c.path;
        EXPECT_EQ(event.arg1, c.code) << c.path;
    }
    // None of the refused uploads may appear in the server's list.
    EXPECT_EQ(query(kQueryNewest, "", "", 1).count, 0) << "nothing refused was kept";
}

// bob's two kinds of vote (one up on Caves, one down on Cliffs) give the three levels ratings
// above zero, at zero and below zero. These ratings order the rating query.
TEST_F(OnlineTest, QueriesByTitleIdOwnerAndRating)
{
    ASSERT_TRUE(logIn("ana", "secret"));
    upload(makeLevel("Cliffs", 1));
    int cliffs = uploadedId();
    upload(makeLevel("Caves 100%", 2));
    int caves = uploadedId();
    ASSERT_TRUE(logIn("bob", "pw"));
    upload(makeLevel("Bridges", 3));
    int bridges = uploadedId();
    // A refused vote is read straight from takeVoteResult; the done flag is not taken here.
    do_vote(bridges, '+');
    joinNetWorker();
    EXPECT_EQ(takeVoteResult(), kNetVoteRefused) << "authors do not vote for their own levels";

    ASSERT_EQ(do_vote(caves, '+'), 0);
    joinNetWorker();
    EXPECT_EQ(takeVoteDone(), 1);
    EXPECT_EQ(takeVoteResult(), kNetVoteCounted);
    // After a take the stored result is back to kNetVoteNone until the next vote.
    EXPECT_EQ(takeVoteResult(), kNetVoteNone) << "taking stores kNetVoteNone";
    do_vote(caves, '+');
    joinNetWorker();
    EXPECT_EQ(takeVoteResult(), kNetVoteRepeated) << "a second vote by the same player";
    do_vote(999999, '+');
    joinNetWorker();
    EXPECT_EQ(takeVoteResult(), kNetVoteRefused) << "unknown level";
    do_vote(cliffs, '-');
    joinNetWorker();
    EXPECT_EQ(takeVoteResult(), kNetVoteCounted);

    LevelListPage list = query(kQueryNewest, "", "", 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.entries[0].title, "Bridges") << "newest first";
    list = query(kQueryByRating, "", "", 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.entries[0].title, "Caves 100%");
    EXPECT_EQ(list.entries[0].rating, 100);
    EXPECT_STREQ(list.entries[1].title, "Bridges");
    EXPECT_EQ(list.entries[1].rating, 0) << "no votes";
    EXPECT_STREQ(list.entries[2].title, "Cliffs") << "down votes rank below no votes";
    EXPECT_LT(list.entries[2].rating, 0);
    // The title text is matched literally, so "100%" finds only Caves and not every title.
    list = query(kQueryNewest, "100%", "", 1);
    ASSERT_EQ(list.count, 1) << "'%' is a character, not a pattern";
    EXPECT_EQ((int)list.entries[0].id, caves);
    // A query by id ignores the title, and page 0 goes out as page 1, as getPage reports.
    list = query(kQueryNewest, "ignored", std::to_string(cliffs).c_str(), 0);
    EXPECT_EQ(getPage(), 1) << "a page below 1 is sent as 1";
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ((int)list.entries[0].id, cliffs);
    // The owner query lists ana's two levels although bob is the one logged in.
    setByWhom("ana");
    list = query(kQueryOwn, "", "", 1);
    EXPECT_EQ(list.count, 2);
}

// ---- A server that answers what the test wants.

class BrokenAnswers : public OnlineTest {
protected:
    // The base set-up still starts the real server. The address is then pointed at the hand-made
    // server, so every request below gets the chosen answer.
    void SetUp() override
    {
        OnlineTest::SetUp();
        for (const char *path : {"/quillo/test_login.php", "/quillo/test_getlevels.php", "/quillo/test_dl.php",
                                 "/quillo/test_lvlupload.php", "/quillo/test_vote.php", "/quillo/submit_run.php"})
            fake.http.Post(path, [this](const httplib::Request &, httplib::Response &response) {
                // A held answer waits for the test to let it go (ten seconds at most).
                for (int i = 0; held && i < 1000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                // status and body are read when each request arrives, so a test can change them
                // between requests without restarting the server.
                response.status = status;
                response.set_content(body, "application/octet-stream");
            });
        ASSERT_TRUE(fake.start());
        setServerAddress(fake.address().c_str());
    }
    FakeServer fake;
    std::string body;
    int status = 200;
    // Atomic because the server thread polls it while the test thread sets and clears it.
    std::atomic<bool> held{false};
};

TEST_F(BrokenAnswers, UnreadableLoginAnswersReachTheLoginScreen)
{
    for (std::string answer : {std::string("zz"), std::string("0\x01\x02", 3), std::string()}) {
        body = answer;
        clearEvents();
        EXPECT_FALSE(logIn("ana", "pw"));
        EXPECT_EQ(login.ids(), (Events{kNetLoginUnreadable})) << "answer of " << answer.size() << " bytes";
    }
    // The id bytes 07 01 00 00 give 0x0107 = 263.
    body = std::string("0\x07\x01\x00\x00", 5);
    ASSERT_TRUE(logIn("ana", "pw"));
    EXPECT_EQ(getUserId(), 263) << "bytes 1 to 4, little-endian";
}

// One outcome byte plus kNetMaxResponse bytes makes the answer too long. The query's transfer
// fails, the browser gets an empty list, and getData hands back an empty answer.
TEST_F(BrokenAnswers, OversizedAnswersFailTheTransfer)
{
    body = "0" + std::string(kNetMaxResponse, 'x');
    setQueryType(kQueryNewest);
    ASSERT_EQ(do_getlevels_t("", "", 1), 0);
    finish();
    EXPECT_EQ(browser.ids(), (Events{kNetQueryStarted, kNetTransferFailed, kNetQueryEmpty}));
    std::string stored = "untouched";
    EXPECT_EQ(getData(stored), 0);
    EXPECT_EQ(stored, "");

    writeFile(kNetDownloadPath, "old level");
    // One byte over kNetMaxDownload fails the download and leaves the old file in place, as a 404
    // does below. Only a good answer writes the file.
    body = std::string(kNetMaxDownload + 1, 'L');
    ASSERT_EQ(do_download(5), 0);
    joinNetWorker();
    EXPECT_EQ(takeDownloadDone(), 1);
    EXPECT_EQ(downloadSucceeded(), 0);
    EXPECT_EQ(readFile(kNetDownloadPath), "old level") << "a failed download never replaces the file";

    body = "level bytes";
    status = 404;
    do_download(5);
    joinNetWorker();
    EXPECT_EQ(downloadSucceeded(), 0);
    EXPECT_EQ(readFile(kNetDownloadPath), "old level");

    status = 200;
    do_download(5);
    joinNetWorker();
    EXPECT_EQ(downloadSucceeded(), 1);
    EXPECT_EQ(readFile(kNetDownloadPath), "level bytes");
}

// Upload refusals pass their letter's code through unchanged. An unknown or missing letter gives
// kUploadCodeUnknown, and a status of 500 gives kUploadCodeTransferFailed.
TEST_F(BrokenAnswers, UploadRefusalCodesAndVoteResults)
{
    writeFile("up.qlv", "bytes");
    struct Case {
        std::string answer;
        int id;
        int code;
    } cases[] = {{"0", kNetUploadDone, 0},
                 {"1c", kNetUploadFailed, 9},
                 {"1s", kNetUploadFailed, 1},
                 {"1[", kNetUploadFailed, 12},
                 {"1l", kNetUploadFailed, 8},
                 {"1?", kNetUploadFailed, kUploadCodeUnknown},
                 {"1", kNetUploadFailed, kUploadCodeUnknown}};
    for (const Case &c : cases) {
        body = c.answer;
        GSEvent event = upload("up.qlv");
        EXPECT_EQ(event.id, c.id) << c.answer;
        EXPECT_EQ(event.arg1, c.code) << c.answer;
    }
    status = 500;
    EXPECT_EQ(upload("up.qlv").arg1, kUploadCodeTransferFailed) << "a failed transfer";

    status = 200;
    // Only the exact answers "0" and "1" count; "ok" and an empty answer are refused.
    for (auto vote : {std::make_pair("0", kNetVoteCounted), std::make_pair("1", kNetVoteRepeated),
                      std::make_pair("ok", kNetVoteRefused), std::make_pair("", kNetVoteRefused)}) {
        body = vote.first;
        ASSERT_EQ(do_vote(3, '+'), 0);
        joinNetWorker();
        EXPECT_EQ(takeVoteDone(), 1);
        EXPECT_EQ(takeVoteResult(), vote.second) << vote.first;
    }
}

// While the fake server holds the vote answer, the status is busy and every other start returns 1
// without sending anything. Once released, the vote finishes normally and the status returns to
// kNetNoHandle.
TEST_F(BrokenAnswers, OneRequestAtATimeAndFailuresLeaveNothingStuck)
{
    body = "0";
    held = true;
    ASSERT_EQ(do_vote(3, '+'), 0);
    EXPECT_EQ(getStatus(), kNetBusy);
    EXPECT_EQ(do_login(), 1);
    EXPECT_EQ(do_download(4), 1);
    EXPECT_EQ(do_getlevels_t("", "", 1), 1);
    held = false;
    finish();
    EXPECT_EQ(takeVoteResult(), kNetVoteCounted) << "the running request finished as if alone";
    EXPECT_EQ(getStatus(), kNetNoHandle);

    // With the fake server stopped and the address set to port 1, the login's transfer fails. The
    // next request must still be able to start, and its vote reads as refused.
    fake.http.stop();
    setServerAddress("http://127.0.0.1:1");
    clearEvents();
    EXPECT_FALSE(logIn("ana", "pw"));
    EXPECT_EQ(requester.ids(), (Events{kNetLoginStarted, kNetTransferFailed}));
    EXPECT_EQ(do_vote(3, '+'), 0) << "a later request still starts";
    joinNetWorker();
    EXPECT_EQ(takeVoteResult(), kNetVoteRefused);
}

// What the player is told about a run sent to a board, from the server's
// bytes: only a whole standing with a real place is believed.
TEST_F(BrokenAnswers, BoardAnswersBecomeWhatThePlayerIsTold)
{
    writeFile("run.qrp", "run bytes");
    // Outcome '0', place 3, then frames 0x90, elapsed 0x0960 = 2400 ms and score 0x012c; stays has
    // place 1 and 0x2710 = 10000 ms.
    const std::string kept = std::string("0\x03\0\0\0\x90\0\0\0\x60\x09\0\0\x2c\x01\0\0", 17);
    const std::string stays = std::string("2\x01\0\0\0\x90\0\0\0\x10\x27\0\0\x2c\x01\0\0", 17);
    struct Case {
        std::string answer;
        int status;
        int outcome, rank, ms;
    } cases[] = {
        {kept, 200, kBoardKept, 3, 2400},
        {stays, 200, kBoardBestStays, 1, 10000},
        {kept.substr(0, 16), 200, kBoardServerError, 0, 0},                            // a byte short
        {std::string("0\0\0\0\0", 5) + kept.substr(5), 200, kBoardServerError, 0, 0},  // place 0
        {std::string("0\xff\xff\xff\xff", 5) + kept.substr(5), 200, kBoardServerError, 0, 0},
        {"1v", 200, kBoardRejected, 0, 0},
        {"1t", 200, kBoardRejected, 0, 0},
        {"1n", 200, kBoardRejected, 0, 0},
        {"1w", 200, kBoardWait, 0, 0},
        {"1u", 200, kBoardServerError, 0, 0},
        {"1o", 200, kBoardServerError, 0, 0},
        {"", 200, kBoardServerError, 0, 0},
        {"ok", 200, kBoardServerError, 0, 0},
        {kept, 500, kBoardServerError, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answer) + " status " + std::to_string(c.status));
        body = c.answer;
        status = c.status;
        clearEvents();
        ASSERT_TRUE(netSubmitRun(7, "run.qrp"));
        finish();
        // Exactly two events are expected, the send and its answer, so the second one is the
        // answer turned into the reply.
        ASSERT_EQ(requester.ids().size(), 2u);
        const GSEvent &answer = requester.events.back();
        // The reply comes from the event's id and arg1 alone. A place of 0 or 0xffffffff, an
        // unknown letter, or a status of 500 all become a server error, even with good bytes.
        const BoardReply reply = netBoardReply(answer.id, answer.arg1);
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.rank, c.rank);
        EXPECT_EQ(reply.elapsedMs, c.ms);
    }
    fake.http.stop();
    setServerAddress("http://127.0.0.1:1");
    clearEvents();
    ASSERT_TRUE(netSubmitRun(7, "run.qrp"));
    finish();
    ASSERT_FALSE(requester.events.empty());
    // With no server listening, the reply is kBoardNoServer rather than a server error.
    EXPECT_EQ(netBoardReply(requester.events.back().id, requester.events.back().arg1).outcome, kBoardNoServer);
}

// A level goes up together with a run that clears it. Then runs are sent to the level's board, and
// the last answer can still be read afterwards.
TEST_F(OnlineTest, ALevelGoesUpWithItsClearRunAndRunsGoToItsBoard)
{
    ASSERT_TRUE(logIn("ana", "secret"));
    const std::string level = rollLevelFile(1);
    writeFile("roll.qlv", level);
    writeFile("roll.qrp", rollRun(level, 0));
    writeFile("bad.qrp", "not a run");
    clearEvents();
    ASSERT_EQ(do_sendlevel_run("roll.qlv", "bad.qrp"), 0);
    finish();
    // Both sends post the same first event. The second event differs between the refused and the
    // accepted upload, and the refusal carries kUploadCodeRunInvalid.
    ASSERT_EQ(requester.ids(), (Events{-31, 31}));
    EXPECT_EQ(requester.events.back().arg1, kUploadCodeRunInvalid);
    clearEvents();
    ASSERT_EQ(do_sendlevel_run("roll.qlv", "roll.qrp"), 0);
    finish();
    ASSERT_EQ(requester.ids(), (Events{-31, 30}));
    int id = uploadedId();

    ASSERT_EQ(do_download(id), 0);
    joinNetWorker();
    // The board run is rolled on the downloaded file, not on roll.qlv, so its level checksum comes
    // from the server's copy.
    writeFile("board.qrp", rollRun(readFile(kNetDownloadPath), 0));
    struct Case {
        const char *run;
        Events events;
        int code;  // of the refusal
    } cases[] = {
        {"board.qrp", {kNetEventRunSent, kNetEventRunVerified}, 0},
        {"bad.qrp", {kNetEventRunSent, kNetEventRunFailed}, kUploadCodeRunInvalid},
    };
    for (const Case &c : cases) {
        clearEvents();
        ASSERT_EQ(do_submit_run(id, c.run), 0);
        finish();
        ASSERT_EQ(requester.ids(), c.events) << c.run;
        EXPECT_EQ(requester.events.back().arg1, c.code) << c.run;
    }
    std::string answer;
    RunStanding standing = {};
    int refusal = 0;
    ASSERT_EQ(getData(answer), 0);
    // getData still holds the answer to the last request, the bad run's refusal.
    EXPECT_EQ(readRunAnswer(answer, &standing, &refusal), kRunAnswerRefused) << "the last answer is kept";
}

}  // namespace

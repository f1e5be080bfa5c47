// Verified clears and best-run boards: the server believes a run only after
// playing it again, keeps each player's best per level and answers boards
// in order, on SQLite and (CTest online_postgresql) on PostgreSQL alike.
#include <sys/stat.h>

#include <cstring>

#include "OnlineFixture.h"
#include "online/NetAnswers.h"
#include "play/ReplayFile.h"
#include "util/ByteStream.h"

namespace {

// The store alone, without re-simulation: order, ties, best per player.
class RunStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from an empty store with one level, whose id is written to levelId.
        ASSERT_TRUE(openEmptyStore(store, "run-store.db"));
        NewLevel level = {"Board", "ann", 1, "d", "m", 0};
        ASSERT_EQ(addLevel(store, level, writeLevel, nullptr, &levelId), kAddStored);
    }
    // Stores "L" as every level's bytes and always succeeds; the comma assigns first, then yields
    // true.
    static bool writeLevel(void *, int, std::string &bytes) { return (bytes = "L", true); }
    void TearDown() override { closeStore(store); }
    // kUnusableHash lets players exist in the store without a password anyone can log in with.
    int player(const std::string &name) { return createUser(store, name, kUnusableHash); }
    RunOutcome submit(int userId, int frames, int score, int *rank = nullptr)
    {
        int ignored = 0;
        // The second number is the elapsed time in milliseconds at 60 frames a second: 700 frames
        // give 35000 / 3 = 11666 ms. The bytes name the player, so a test can tell whose run's
        // bytes were kept.
        NewRun run = {levelId, userId, frames, frames * 50 / 3, score, 0, "run of " + std::to_string(userId)};
        return addRun(store, run, rank ? rank : &ignored);
    }

    LevelStore store;
    int levelId = 0;
};

TEST_F(RunStore, EachPlayerKeepsTheirBestAndTheBoardRanksByFramesThenScoreThenArrival)
{
    int ann = player("ann"), bob = player("bob"), cat = player("cat"), dan = player("dan");
    int rank = 0;
    EXPECT_EQ(submit(ann, 700, 100, &rank), kRunKept);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(submit(bob, 650, 100, &rank), kRunKept);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(submit(cat, 650, 300), kRunKept);
    // cat and dan tie on frames and score, and cat arrived first.
    EXPECT_EQ(submit(dan, 650, 300), kRunKept);  // a tie: the earlier run ranks first
    EXPECT_EQ(submit(ann, 700, 100, &rank), kRunNotBetter) << "as good is not better";
    EXPECT_EQ(rank, 4) << "the kept best's place";
    EXPECT_EQ(submit(ann, 710, 900), kRunNotBetter) << "slower, whatever the score";

    std::vector<BoardRun> top;
    BoardRun own;
    int ownRank = 0;
    ASSERT_TRUE(levelBoard(store, levelId, bob, top, &own, &ownRank));
    ASSERT_EQ(top.size(), 4u);
    // At 650 frames cat and dan, with score 300, rank above bob with 100, so a higher score wins
    // on equal frames; ann's 700 frames put her last.
    const char *order[] = {"cat", "dan", "bob", "ann"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top[i].player, order[i]) << i;
    // bob asks for the board, so own and ownRank are his, third place.
    EXPECT_EQ(ownRank, 3);
    EXPECT_EQ(own.frames, 650);
    EXPECT_EQ(own.id, top[2].id);

    // A better run replaces the kept one under a new id; the old bytes are gone.
    int oldId = top[3].id;
    // 600 frames beat everyone's 650, so ann moves from fourth to first.
    EXPECT_EQ(submit(ann, 600, 0, &rank), kRunKept);
    EXPECT_EQ(rank, 1);
    ASSERT_TRUE(levelBoard(store, levelId, ann, top, &own, &ownRank));
    EXPECT_EQ(top.size(), 4u) << "still one run per player";
    EXPECT_EQ(top[0].player, "ann");
    EXPECT_NE(top[0].id, oldId);
    std::string bytes;
    EXPECT_FALSE(runBytes(store, oldId, bytes));
    ASSERT_TRUE(runBytes(store, top[0].id, bytes));
    EXPECT_EQ(bytes, "run of " + std::to_string(ann));
}

TEST_F(RunStore, TheBoardHoldsTheTopTenAndTheAskerBelowThem)
{
    std::vector<int> players;
    // Player i takes 1000 - i frames, so the last one added is the fastest and p0, at 1000 frames,
    // is the slowest, kBoardSize + 2 places down.
    for (int i = 0; i < kBoardSize + 2; ++i) {
        players.push_back(player("p" + std::to_string(i)));
        ASSERT_EQ(submit(players.back(), 1000 - i, 0), kRunKept);
    }
    std::vector<BoardRun> top;
    BoardRun own;
    int ownRank = 0;
    ASSERT_TRUE(levelBoard(store, levelId, players[0], top, &own, &ownRank));
    ASSERT_EQ(top.size(), (size_t)kBoardSize);
    EXPECT_EQ(top[0].frames, 1000 - kBoardSize - 1);
    EXPECT_EQ(ownRank, kBoardSize + 2) << "the slowest, off the board";
    EXPECT_EQ(own.frames, 1000);

    ASSERT_TRUE(levelBoard(store, levelId, player("new"), top, &own, &ownRank));
    EXPECT_EQ(ownRank, 0) << "no run, no place";
    EXPECT_EQ(own.id, 0);
    // levelId + 1 names no level; the board read still succeeds, only empty, while adding a run to
    // it is refused.
    ASSERT_TRUE(levelBoard(store, levelId + 1, players[0], top, &own, &ownRank));
    EXPECT_TRUE(top.empty()) << "another level's board is its own";
    int rank = 0;
    NewRun orphan = {levelId + 1, players[0], 10, 10, 0, 0, "x"};
    EXPECT_EQ(addRun(store, orphan, &rank), kRunNoLevel);
}

TEST_F(RunStore, ALevelStoredWithItsAuthorsClearOpensItsBoardWithIt)
{
    int ann = player("ann");
    NewLevel level = {"Proven", "ann", ann, "d2", "m2", 0};
    // The run's level field is 0, as the level has no id yet.
    NewRun clear = {0, ann, 500, 8333, 70, 0, "clear"};
    int id = 0, rank = 0;
    ASSERT_EQ(addLevel(store, level, writeLevel, nullptr, &id, &clear), kAddStored);
    std::vector<BoardRun> top;
    BoardRun own;
    int ownRank = 0;
    ASSERT_TRUE(levelBoard(store, id, ann, top, &own, &ownRank));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].player, "ann");
    EXPECT_EQ(top[0].frames, 500);
    EXPECT_EQ(top[0].elapsedMs, 8333);
    EXPECT_EQ(top[0].score, 70);
    EXPECT_EQ(ownRank, 1);
    std::string bytes;
    ASSERT_TRUE(runBytes(store, top[0].id, bytes));
    EXPECT_EQ(bytes, "clear");

    // A faster clear with the same level is refused with it, so the board keeps the 500-frame run.
    clear.frames = 400;
    int again = 0;
    EXPECT_EQ(addLevel(store, level, writeLevel, nullptr, &again, &clear), kAddRepeated);
    ASSERT_TRUE(levelBoard(store, id, ann, top, &own, &ownRank));
    ASSERT_EQ(top.size(), 1u) << "a refused level brings no run";
    EXPECT_EQ(top[0].frames, 500);
    NewRun slower = {id, ann, 600, 10000, 70, 0, "slower"};
    // Rank 1 is the place of the author's kept clear, not of the slower run.
    EXPECT_EQ(addRun(store, slower, &rank), kRunNotBetter) << "the author's clear is their best like any run";
    EXPECT_EQ(rank, 1);
}

// The server end to end: runs played again before a level or a board time
// is believed.
class RunServer : public ::testing::Test {
protected:
    void SetUp() override { tileset_ = makeFixtureTileSet(); }
    void TearDown() override
    {
        server.stop();
        setCurrentTileSet(nullptr);
        delete tileset_;
    }
    void start(ServerConfig config = ServerConfig())
    {
        // Every start uses a new data directory, so a restarted server begins with no users,
        // sessions or levels.
        static int run = 0;
        ASSERT_TRUE(server.start("server-runs-" + std::to_string(++run), config));
    }
    httplib::Client client() { return httplib::Client(server.address()); }
    // Logs in; the session cookie.
    std::string login(const std::string &name)
    {
        httplib::Client c = client();
        auto result = c.Post("/quillo/test_login.php", httplib::Params{{"user_name", name}, {"user_password", "pw"}});
        // An empty string stands for a failed login; posting with it sends a request with no
        // session, as the "1u" cases want.
        if (!result || result->body.empty() || result->body[0] != '0') return std::string();
        std::string set = result->get_header_value("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    std::string post(const char *path, const httplib::MultipartFormDataItems &form, const std::string &session)
    {
        httplib::Client c = client();
        auto result = c.Post(path, {{"Cookie", session}}, form);
        // "no answer" keeps a failed request from matching any expected answer code.
        return result ? result->body : "no answer";
    }
    std::string uploadWithRun(const std::string &level, const std::string &run, const std::string &session)
    {
        httplib::MultipartFormDataItems form = {{"Smola", "kv gdi ktv.", "", ""},
                                                {"LEVEL", level, "level.qlv", "application/octet-stream"}};
        if (!run.empty()) form.push_back({"RUN", run, "run.qrp", "application/octet-stream"});
        return post("/quillo/upload_run.php", form, session);
    }
    std::string submit(int levelId, const std::string &run, const std::string &session)
    {
        return post("/quillo/submit_run.php",
                    {{"id", std::to_string(levelId), "", ""}, {"RUN", run, "run.qrp", "application/octet-stream"}},
                    session);
    }
    std::string download(const char *path, const char *field, int id)
    {
        httplib::Client c = client();
        auto result = c.Post(path, httplib::Params{{field, std::to_string(id)}});
        // Anything but status 200 reads as an empty body, which the missing-run check relies on.
        return result && result->status == 200 ? result->body : std::string();
    }
    LevelBoard board(int levelId, const std::string &session)
    {
        LevelBoard read;
        readBoardAnswer(post("/quillo/board.php", {{"id", std::to_string(levelId), "", ""}}, session), &read);
        return read;
    }

    // The run cut to its first `frames` frames.
    static std::string cut(const std::string &run, int frames)
    {
        Replay replay;
        EXPECT_TRUE(decodeReplay((const uint8_t *)run.data(), run.size(), replay));
        // resize drops frames past `frames`, or adds default frames when `frames` is longer than
        // the run.
        replay.frames.resize(frames);
        return replayBytes(replay);
    }
    static RunStanding standing(const std::string &answer)
    {
        RunStanding read = {};
        int refusal = 0;
        // The refusal code is read and thrown away; only the standing is kept.
        readRunAnswer(answer, &read, &refusal);
        return read;
    }

    ServerRunner server;
    RTileSet *tileset_ = nullptr;
};

TEST_F(RunServer, AnUploadIsBelievedOnlyForARunThatFinishesItWithEveryStar)
{
    start();
    std::string ann = login("ann"), bob = login("bob");
    ASSERT_FALSE(ann.empty());
    const std::string level = rollLevelFile(1), clear = rollRun(level, 0);
    const std::string unreachable = rollLevelFile(2, true);
    struct Case {
        const char *what;
        std::string level, run;
        const char *answer;
    } refused[] = {
        {"no run", level, "", "1f"},
        {"garbage", level, "not a replay at all", "1v"},
        {"a run of another level", level, rollRun(rollLevelFile(3), 0), "1v"},
        {"a run that never moves", level, rollRun(level, 1200), "1n"},
        {"a star out of reach", unreachable, rollRun(unreachable, 0), "1n"},
        {"a run past the size limit", level, std::string(kMaxRunUpload + 1, 'r'), "1s"},
    };
    // Every refusal answers "1" plus a letter naming the reason.
    for (const Case &c : refused) EXPECT_EQ(uploadWithRun(c.level, c.run, ann), c.answer) << c.what;

    std::string stored = uploadWithRun(level, clear, ann);
    ASSERT_EQ(stored[0], '0') << stored << ": the beaten word was 0, the run is the proof";
    Level kept(0);
    // The answer is "0" followed by the new level's id, so atoi skips the leading 0.
    std::string bytes = download("/quillo/test_dl.php", "id", atoi(stored.c_str() + 1));
    ByteStream *stream = wrapStream(bytes.data(), (uint32_t)bytes.size());
    ASSERT_TRUE(kept.readLevel(stream));
    freeStream(stream);
    EXPECT_EQ(kept.beaten, 1);
    // "1c" refuses bob's copy of level 1's map even though its run clears it.
    EXPECT_EQ(uploadWithRun(rollLevelFile(1, false, 1), rollRun(rollLevelFile(1, false, 1), 0), bob), "1c")
        << "the same map under another author, however proven";
    EXPECT_EQ(uploadWithRun(level, clear, ""), "1u");
}

TEST_F(RunServer, ARunCutByOneFrameOrLongerThanTheCapIsRefused)
{
    ServerConfig config;
    start(config);
    // ann, the author, already holds first place with her clear, so bob's first run is kept ("0")
    // and later runs of the same length are no better ("2").
    std::string ann = login("ann"), bob = login("bob");  // bob: the author's clear is already on the board
    const std::string level = rollLevelFile(4);
    std::string id = uploadWithRun(level, rollRun(level, 0), ann);
    ASSERT_EQ(id[0], '0') << id;
    int levelId = atoi(id.c_str() + 1);
    std::string stored = download("/quillo/test_dl.php", "id", levelId);
    std::string run = rollRun(stored, 0);
    std::string answer = submit(levelId, run, bob);
    ASSERT_EQ(answer[0], '0') << answer;
    // The finish is reached on the input after the last counted frame.
    int inputs = standing(answer).frames + 1;
    ASSERT_GT(inputs, 10);
    // A run cut to `inputs` frames is as long as bob's kept one, so it is accepted as no better,
    // "2".
    EXPECT_EQ(submit(levelId, cut(run, inputs), bob)[0], '2') << "cut right at the finish it still finishes";
    EXPECT_EQ(submit(levelId, cut(run, inputs - 1), bob), "1n") << "one frame short";
    server.stop();

    // The restart starts from a new database, so the logins and the upload are made again; the
    // author's run must itself fit within the cap.
    config.runFrameCap = inputs;
    start(config);
    ann = login("ann");
    bob = login("bob");
    id = uploadWithRun(level, cut(rollRun(level, 0), inputs), ann);
    ASSERT_EQ(id[0], '0') << id;
    levelId = atoi(id.c_str() + 1);
    // Cutting to inputs + 1 pads one extra frame, so the run is exactly one frame past the cap.
    EXPECT_EQ(submit(levelId, cut(run, inputs + 1), bob), "1t") << "one frame past the cap";
    EXPECT_EQ(submit(levelId, cut(run, inputs), bob)[0], '0') << "exactly the cap";
}

TEST_F(RunServer, BoardsRankVerifiedRunsKeepEachPlayersBestAndHandOutTheirBytes)
{
    start();
    std::string ann = login("ann"), bob = login("bob"), cat = login("cat");
    const std::string level = rollLevelFile(5);
    std::string id = uploadWithRun(level, rollRun(level, 0), ann);
    ASSERT_EQ(id[0], '0') << id;
    int levelId = atoi(id.c_str() + 1);
    // No run is submitted yet; the board comes from the upload alone.
    LevelBoard opened = board(levelId, ann);
    ASSERT_EQ(opened.count, 1) << "the author's clear is on the board from the upload on";
    EXPECT_STREQ(opened.runs[0].player, "ann");
    EXPECT_EQ(opened.ownRank, 1);
    std::string stored = download("/quillo/test_dl.php", "id", levelId);
    std::string annRun = rollRun(stored, 0);
    EXPECT_EQ(download("/quillo/run_dl.php", "run", opened.runs[0].runId), rollRun(level, 0));
    // The answer "2" means a run that verified but was no better than the player's best.
    EXPECT_EQ(submit(levelId, annRun, ann)[0], '2') << "the same clear again is no better";
    EXPECT_EQ(submit(levelId, rollRun(stored, 30), bob)[0], '0');
    EXPECT_EQ(submit(levelId, rollRun(stored, 15), cat)[0], '0');
    std::string better = submit(levelId, rollRun(stored, 5), bob);
    EXPECT_EQ(better[0], '0');
    // With 5 idle frames bob ranks behind ann's clear, which has none.
    EXPECT_EQ(standing(better).rank, 2);
    std::string slower = submit(levelId, rollRun(stored, 40), ann);
    EXPECT_EQ(slower[0], '2') << "ann's best stays";
    EXPECT_EQ(standing(slower).rank, 1);

    LevelBoard seen = board(levelId, cat);
    ASSERT_EQ(seen.count, 3);
    const char *order[] = {"ann", "bob", "cat"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(seen.runs[i].player, order[i]) << i;
    EXPECT_LT(seen.runs[0].frames, seen.runs[1].frames);
    // bob's kept run has 5 idle frames and cat's has 15.
    EXPECT_EQ(seen.runs[1].frames + 10, seen.runs[2].frames) << "the idle frames are the difference";
    // cat asks, so own and ownRank are cat's, third place.
    EXPECT_EQ(seen.ownRank, 3);
    EXPECT_EQ(seen.own.runId, seen.runs[2].runId);
    EXPECT_EQ(board(levelId, "").ownRank, 0) << "a board without a session";
    EXPECT_EQ(download("/quillo/run_dl.php", "run", seen.runs[0].runId), annRun) << "byte for byte";
    // An id with no run answers without status 200 or with an empty body; both read back as "".
    EXPECT_EQ(download("/quillo/run_dl.php", "run", seen.runs[0].runId + 1000), "");

    struct Case {
        const char *what;
        int level;
        std::string run, session;
        const char *answer;
    } refused[] = {
        {"not logged in", levelId, annRun, "", "1u"},
        {"an unknown level", levelId + 1, annRun, ann, "1l"},
        {"garbage", levelId, "QRP garbage", ann, "1v"},
    };
    for (const Case &c : refused) EXPECT_EQ(submit(c.level, c.run, c.session), c.answer) << c.what;
    // A run made on the level as its author uploaded it holds for the stored copy (only the map counts); this
    // one is no better than the player's best, which stays.
    EXPECT_EQ(submit(levelId, rollRun(level, 0), ann).substr(0, 1), "2");
}

TEST_F(RunServer, RunsAreRateLimitedPerAddress)
{
    ServerConfig config;
    // A burst of 2 with one more an hour: ann's upload with its run and bob's first run use both,
    // so bob's second run is refused with "1w". ann and bob are told apart by session but share
    // one address, loopback.
    config.runBurst = 2;
    config.runsPerHour = 1;
    start(config);
    std::string ann = login("ann"), bob = login("bob");
    const std::string level = rollLevelFile(6);
    std::string id = uploadWithRun(level, rollRun(level, 0), ann);
    ASSERT_EQ(id[0], '0') << id;
    int levelId = atoi(id.c_str() + 1);
    std::string run = rollRun(download("/quillo/test_dl.php", "id", levelId), 0);
    EXPECT_EQ(submit(levelId, run, bob)[0], '0');
    EXPECT_EQ(submit(levelId, run, bob), "1w");
}

}  // namespace

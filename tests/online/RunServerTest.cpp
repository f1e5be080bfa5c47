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
        if (testDatabase()) {
            ASSERT_TRUE(emptyTestDatabase(testDatabase()));
            ASSERT_TRUE(openStore(store, testDatabase()));
        } else {
            remove("run-store.db");
            remove("run-store.db-wal");
            remove("run-store.db-shm");
            ASSERT_TRUE(openStore(store, "run-store.db"));
        }
        NewLevel level = {"Board", "ann", 1, "d", "m", 0};
        ASSERT_EQ(addLevel(store, level, [](void *, int, std::string &bytes) { return (bytes = "L", true); },
                           nullptr, &levelId),
                  kAddStored);
    }
    void TearDown() override { closeStore(store); }
    int player(const std::string &name) { return createUser(store, name, kUnusableHash); }
    RunOutcome submit(int userId, int frames, int score, int *rank = nullptr)
    {
        int ignored = 0;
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
    EXPECT_EQ(submit(dan, 650, 300), kRunKept);   // a tie: the earlier run ranks first
    EXPECT_EQ(submit(ann, 700, 100, &rank), kRunNotBetter) << "as good is not better";
    EXPECT_EQ(rank, 4) << "the kept best's place";
    EXPECT_EQ(submit(ann, 710, 900), kRunNotBetter) << "slower, whatever the score";

    std::vector<BoardRun> top;
    BoardRun own;
    int ownRank = 0;
    ASSERT_TRUE(levelBoard(store, levelId, bob, top, &own, &ownRank));
    ASSERT_EQ(top.size(), 4u);
    const char *order[] = {"cat", "dan", "bob", "ann"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top[i].player, order[i]) << i;
    EXPECT_EQ(ownRank, 3);
    EXPECT_EQ(own.frames, 650);
    EXPECT_EQ(own.id, top[2].id);

    // A better run replaces the kept one under a new id; the old bytes are gone.
    int oldId = top[3].id;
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
    ASSERT_TRUE(levelBoard(store, levelId + 1, players[0], top, &own, &ownRank));
    EXPECT_TRUE(top.empty()) << "another level's board is its own";
    int rank = 0;
    NewRun orphan = {levelId + 1, players[0], 10, 10, 0, 0, "x"};
    EXPECT_EQ(addRun(store, orphan, &rank), kRunNoLevel);
}

}  // namespace

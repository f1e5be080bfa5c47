/*
 * Exercises the slot and record bookkeeping: picking the next filled slot, reading a collection
 * index and reconciling it with the slot files in Levels/, the fixed-size local score and vote
 * tables, campaign progress, and the startup load of user settings. Every test runs with the
 * fixture tileset current and a Levels directory present, since level saves and index files go
 * there. The score and vote files are shared on disk, so each test removes or rewrites them before
 * loading rather than relying on the order in which tests run.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "core/LevelFixture.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "util/Settings.h"

class Slots : public ::testing::Test {
protected:
    // The tileset is installed before any Level is built, because levels are created against the
    // current tileset.
    void SetUp() override
    {
        tileset = makeFixtureTileSet();
        // mkdir fails when the directory already exists; its result is ignored so repeated runs
        // still pass.
        mkdir("Levels", 0755);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the delete so no current tileset points at freed
        // memory between tests.
        setCurrentTileSet(nullptr);
        delete tileset;
    }
    RTileSet *tileset = nullptr;
};

// Numbers each entry by its position and marks it empty and untitled, then flags the listed
// indices as filled; every listed index must be below count.
static void fill(SlotEntry *entries, int count, std::initializer_list<int> filled)
{
    for (int i = 0; i < count; ++i) {
        entries[i].slot = i;
        entries[i].empty = true;
        entries[i].title[0] = '\0';
    }
    for (int n : filled) entries[n].empty = false;
}

TEST_F(Slots, FindNextSlot)
{
    // Static so all cases reuse one array; fill resets it completely before each case.
    static SlotEntry entries[30];
    struct Case {
        int mode;
        std::initializer_list<int> filled;
        int current;
        int next;
    };
    // Trace of the wrap cases: in editing mode with only slot 0 filled, searching from 29 passes
    // the end and lands on 0. In campaign mode from 29 the search stops at the end, giving -1. A
    // downloaded list with nothing filled also gives -1.
    const Case cases[] = {
        {kModeCampaign, {29}, 28, 29}, {kModeCampaign, {0, 29}, 29, -1},  // the campaign does not wrap
        {kModeEditing, {0}, 29, 0},                                       // other collections wrap around
        {kModeEditing, {5, 9}, 5, 9},  {kModeEditing, {4}, 5, -1},        // the slot just before is never offered
        {kModeDownloaded, {}, 3, -1},
    };
    for (const Case &c : cases) {
        fill(entries, 30, c.filled);
        setGameMode(c.mode);
        setCurrentSlotList(entries, 30);
        // The mode and slot list are set before each call because findNextSlot reads them as
        // shared state rather than as arguments.
        EXPECT_EQ(findNextSlot(c.current), c.next) << "mode " << c.mode << " from " << c.current;
    }
}

// The index lists "First", "Ghost" and an empty line, with one CRLF ending. Reconciled against the
// files, slot 1 becomes empty because it has no file. Slot 2 is filled from its file's title, cut
// to 31 characters. Slot 3 lies beyond the index's lines and stays empty.
TEST_F(Slots, IndexIsRepairedAgainstSlotFiles)
{
    // Slot 0: title and file. Slot 1: title, no file. Slot 2: file, no title.
    Level level(0);
    level.title = "First";
    ASSERT_TRUE(level.saveLevel("Levels/repair0.qlv"));
    level.title = "A title longer than thirty-one characters";
    level.levelId = 77;
    ASSERT_TRUE(level.saveLevel("Levels/repair2.qlv"));
    writeFile("Levels/repair.dat", "First\r\nGhost\n\n");

    SlotEntry entries[4];
    // The last argument is the id base: slot 2's level file is renumbered to 100 + 2 = 102.
    readIndex("repair", entries, 4, 100);
    EXPECT_FALSE(entries[0].empty);
    EXPECT_STREQ(entries[0].title, "First");
    EXPECT_TRUE(entries[1].empty);
    EXPECT_FALSE(entries[2].empty);
    EXPECT_STREQ(entries[2].title, "A title longer than thirty-one ");
    EXPECT_TRUE(entries[3].empty);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entries[i].slot, i);

    // The rewritten index has one LF-ended line per entry, four in all, with the CR dropped and
    // the filled slot's cut title written in.
    EXPECT_EQ(readFile("Levels/repair.dat"), "First\n\nA title longer than thirty-one \n\n");
    Level back(0);
    ASSERT_TRUE(back.loadLevel("Levels/repair2.qlv"));
    EXPECT_EQ(back.levelId, 102);
    // Only the index holds the cut title; the level file keeps the full one, while its id is
    // updated.
    EXPECT_EQ(back.title, "A title longer than thirty-one characters");

    // A deleted index is rebuilt from the slot files in the same reading.
    ASSERT_EQ(std::remove("Levels/repair.dat"), 0);
    readIndex("repair", entries, 4, 100);
    EXPECT_STREQ(entries[0].title, "First");
    EXPECT_FALSE(entries[0].empty);
    EXPECT_TRUE(entries[1].empty);
    EXPECT_FALSE(entries[2].empty);
    EXPECT_EQ(readFile("Levels/repair.dat"), "First\n\nA title longer than thirty-one \n\n");
}

TEST_F(Slots, MissingOrGarbledIndexIsRewritten)
{
    SlotEntry entries[3];
    // A missing index is created with one empty line per slot: three slots give "\n\n\n".
    readIndex("fresh", entries, 3, 1);
    EXPECT_EQ(readFile("Levels/fresh.dat"), "\n\n\n");

    std::string garbage(5000, 'x');  // one over-long line, then binary noise
    garbage += "\n\x01\x02\xff\n";
    writeFile("Levels/noise.dat", garbage);
    // Neither the 5000-character line nor the control bytes yield a title, so every entry reads
    // empty and the index is rewritten clean.
    readIndex("noise", entries, 3, 1);
    for (const SlotEntry &e : entries) EXPECT_TRUE(e.empty);
    EXPECT_EQ(readFile("Levels/noise.dat"), "\n\n\n");

    // A damaged slot file is kept as it is, not rewritten from a half-read record.
    writeFile("Levels/broken0.qlv", "ZQ\0junk");
    writeFile("Levels/broken.dat", "\n");
    // With no title in the index, the unreadable file still marks its slot as filled.
    readIndex("broken", entries, 1, 1);
    EXPECT_FALSE(entries[0].empty);
    EXPECT_EQ(readFile("Levels/broken0.qlv"), std::string("ZQ\0junk"));
}

TEST_F(Slots, LocalRecordsCreateReadAndRewrite)
{
    LogCapture log("records.log");
    remove("local-scores.dat");
    remove("local-votes.dat");
    // Both tables are created zero-filled when missing: 100000 scores of four bytes each (400000
    // bytes) and 100000 one-byte votes.
    loadLocalRecords();
    EXPECT_EQ(readFile("local-scores.dat"), std::string(400000, '\0'));
    EXPECT_EQ(readFile("local-votes.dat").size(), 100000u);
    EXPECT_TRUE(log.has("Local scores created."));
    EXPECT_TRUE(log.has("Local votes created."));

    // 0x01020304 is 16909060. It is stored little-endian at byte 101 × 4 = 404, so the four bytes
    // read 04 03 02 01.
    setLocalScore(101, 0x01020304);
    // 100000 is one past the last valid id, 99999.
    setLocalScore(100000, 5);  // outside the table: ignored
    setLocalScore(-1, 5);
    setLocalVote(99999, 1);
    EXPECT_TRUE(log.has("Score updated : 16909060 at 101"));
    std::string scores = readFile("local-scores.dat");
    ASSERT_EQ(scores.size(), 400000u);
    EXPECT_EQ(scores.substr(404, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(readFile("local-votes.dat")[99999], 1);

    // A short file gives zeros beyond its end; a partial element is ignored.
    writeFile("local-scores.dat", std::string("\x07\x00\x00\x00\x09\x00", 6));
    writeFile("local-votes.dat", std::string("\x01", 1));
    // Of the six bytes, the first four give score 0 = 7; the two left over do not make a whole
    // score, so score 1 reads 0.
    loadLocalRecords();
    EXPECT_EQ(localScore(0), 7);
    EXPECT_EQ(localScore(1), 0);
    EXPECT_EQ(localScore(101), 0);
    EXPECT_EQ(localVote(0), 1);
    EXPECT_EQ(localVote(99999), 0);
    EXPECT_EQ(localScore(100000), 0);
    EXPECT_EQ(localVote(-3), 0);

    // An oversized file: only the table's own length is read.
    writeFile("local-scores.dat", std::string(500000, '\x01'));
    writeFile("local-votes.dat", std::string(200000, '\x02'));
    loadLocalRecords();
    // Of the 500000 bytes of 0x01, only the first 400000 are read, so the last score is
    // 0x01010101.
    EXPECT_EQ(localScore(99999), 0x01010101);
    EXPECT_EQ(localVote(99999), 2);
}

// Progress counts non-zero scores from id 100 up to the first zero. For {5, 7, 0, 9}, 5 and 7
// count and 0 stops the run, giving 2. For {4, -1, 0, 2}, 4 and -1 count, giving 2.
TEST_F(Slots, CampaignProgressCountsFinishedLevelsInARow)
{
    struct Case {
        std::initializer_list<int> scores;  // for ids 100, 101, ...
        int progress;
    };
    // -1 marks a level finished without points: it counts like any score.
    const Case cases[] = {{{5, 7, 0, 9}, 2}, {{0, 7}, 0}, {{1, 1, 1}, 3}, {{-1, 3}, 2}, {{4, -1, 0, 2}, 2}};
    for (const Case &c : cases) {
        std::string file(400000, '\0');
        int id = 100;
        for (int score : c.scores) {
            // Each score is written little-endian at byte id × 4; the uint32_t cast makes -1 four
            // 0xff bytes.
            for (int b = 0; b < 4; ++b) file[id * 4 + b] = (char)((uint32_t)score >> (8 * b));
            ++id;
        }
        writeFile("local-scores.dat", file);
        loadLocalRecords();
        updateCampaignProgress();
        EXPECT_EQ(campaignProgress(), c.progress);
    }
    // Unlocking sets progress to 100, covering ids 100 to 199. Zero scores in that range become 1,
    // while non-zero scores, including -1, are kept. Id 200 is outside the range and is untouched.
    unlockCampaign();  // from the last case: 4, -1, 0, 2, then zeros
    EXPECT_EQ(campaignProgress(), 100);
    EXPECT_EQ(localScore(100), 4);  // kept
    EXPECT_EQ(localScore(101), 0);  // finished without points: kept, shown as 0
    EXPECT_EQ(readFile("local-scores.dat").substr(101 * 4, 4), std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(localScore(102), 1);  // was 0
    EXPECT_EQ(localScore(103), 2);
    EXPECT_EQ(localScore(199), 1);
    EXPECT_EQ(localScore(200), 0);
    EXPECT_EQ(readFile("local-scores.dat").substr(199 * 4, 4), std::string("\x01\0\0\0", 4));
}

TEST_F(Slots, LoadGameDataReadsUserIndexesAndRecords)
{
    remove("local-votes.dat");
    removeEntry(settings(), "user", "name");
    removeEntry(settings(), "user", "id");
    // With no user entries, the name falls back to "no-name" and the id to 0. The campaign and net
    // indexes are created with 30 and 50 empty lines, one per slot.
    loadGameData();
    EXPECT_STREQ(userName(), "no-name");
    EXPECT_EQ(userId(), 0);
    EXPECT_EQ(readFile("Levels/campaign.dat"), std::string(30, '\n'));
    EXPECT_EQ(readFile("Levels/net.dat"), std::string(50, '\n'));
    EXPECT_EQ(readFile("local-votes.dat").size(), 100000u);

    setText(settings(), "user", "name", "ada");
    setInt(settings(), "user", "id", 42);
    Level campaignLevel(0);
    campaignLevel.title = "Opening";
    ASSERT_TRUE(campaignLevel.saveLevel("Levels/campaign3.qlv"));
    // A second load picks up the new settings and the campaign3.qlv file, which fills campaign
    // slot 3 with its title.
    loadGameData();
    EXPECT_STREQ(userName(), "ada");
    EXPECT_EQ(userId(), 42);
    EXPECT_FALSE(campaignSlots()[3].empty);
    EXPECT_STREQ(campaignSlots()[3].title, "Opening");
    // The Level constructor fills author and authorId from the user loaded above.
    Level mine(0);
    EXPECT_EQ(mine.author, "ada");  // new levels carry the current user
    EXPECT_EQ(mine.authorId, 42);
}

// The slot browser: row texts and looks, which choices count, the results
// it leaves in the parameters, back, and the next-level event.
#include "GameEvents.h"
#include "MenusFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SlotBrowserState.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "play/PlaySim.h"
#include "play/RunKeeper.h"

namespace {

// Backing storage handed to openSlotList on every open. makeSlots rewrites it each time, and only
// the first count entries are set.
SlotEntry gSlots[kMaxSlots];

// A collection of `count` slots where the listed ones are filled ("Level n").
void makeSlots(int count, std::initializer_list<int> filled)
{
    // Every entry first becomes an empty, untitled slot, so filled slots from an earlier open do
    // not carry over.
    for (int i = 0; i < count; i++) {
        gSlots[i].slot = i;
        gSlots[i].empty = true;
        gSlots[i].title[0] = 0;
    }
    // Each filled index must be below count, or it sets an entry outside the listed range.
    for (int n : filled) {
        gSlots[n].empty = false;
        // snprintf is bounded by the title buffer's size.
        snprintf(gSlots[n].title, sizeof gSlots[n].title, "Level %d", n);
    }
}

class SlotBrowser : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        loadTestLanguages();
        registerState(&browser);  // before the stand-in of the same name
        // The fixture's stub states fill the other screen names the browser can switch to.
        for (auto &s : stubs_) registerState(s.get());
    }
    // Opens the browser the way a caller does.
    void open(int mode, const char *prefix, int count, std::initializer_list<int> filled, int allowEmpty, int current,
              bool chooseMode = true, int allowCustomize = 0)
    {
        makeSlots(count, filled);
        setGameMode(mode);
        openSlotList(gSlots, count, prefix, "Heading");
        // With allowEmpty 0, choosing an empty slot is refused, as the "empty slot while playing"
        // case shows.
        setInt(params(), kParamsSlotBrowser, "allowEmpty", allowEmpty);
        setInt(params(), kParamsSlotBrowser, "direction", 2);
        // Campaign progress: rows below current are done, the current row is next, and rows above
        // it are locked. With current 3, rows 0 to 2 are done, 3 is next, and 4 and 5 are locked.
        setInt(params(), kParamsSlotBrowser, "current", current);
        // Back goes to the main menu sliding with cancelDir 1 (offset -800); a valid choice goes
        // to play.
        setText(params(), kParamsSlotBrowser, "cancelState", kStateMainMenu);
        setText(params(), kParamsSlotBrowser, "okState", kStatePlay);
        setInt(params(), kParamsSlotBrowser, "cancelDir", 1);
        setInt(params(), kParamsSlotBrowser, "allowCustomize", allowCustomize);
        // Choose mode copies the selected row's title into the title box. With it off and
        // allowCustomize 1, the title row is shown for naming a level being saved.
        setChooseModeFlag(chooseMode);
        // The switch comes last, so entry sees every parameter set above.
        switchTo(&browser, kSlideNone);
    }
    // -99 tells a missing key apart from the real results -1 and 0.
    int result(const char *key) { return getInt(params(), kParamsSlotBrowser, key, -99); }
    std::string path() { return getText(params(), kParamsSlotBrowser, "path", "(missing)"); }

    SlotBrowserState browser;
};

TEST_F(SlotBrowser, RowsShowNumbersTitlesAndEmptySlots)
{
    // Fifty slots with only slot 1 filled. Row text numbers from 1, so slot 0 reads "1)".
    open(kModeDownloaded, "net", 50, {1}, 0, -1);
    ASSERT_EQ(browser.list()->itemCount(), 50);
    EXPECT_STREQ(browser.list()->item(0), "1) - empty -");
    EXPECT_STREQ(browser.list()->item(1), "2) Level 1");
    EXPECT_EQ(browser.heading()->text, "Heading");
    // Choose mode without allowCustomize hides the title row.
    EXPECT_FALSE(browser.titleRowShown());
}

TEST_F(SlotBrowser, RowLooksFollowCampaignProgress)
{
    open(kModeCampaign, "campaign", 30, {0, 1, 2, 3, 4, 5}, 0, 3);
    const SlotRowLook expected[6] = {kRowDone, kRowDone, kRowDone, kRowNext, kRowLocked, kRowLocked};
    for (int row = 0; row < 6; row++) {
        EXPECT_EQ(browser.rowLook(row), expected[row]) << row;
        EXPECT_EQ(browser.list()->looks[row], expected[row]) << row;
    }
    EXPECT_EQ(browser.list()->selection(), 3) << "the next level is pre-selected";

    // Downloaded levels have no progress: rows are only empty or filled, and nothing is
    // pre-selected.
    open(kModeDownloaded, "net", 50, {2}, 0, -1);
    EXPECT_EQ(browser.rowLook(1), kRowEmpty);
    EXPECT_EQ(browser.rowLook(2), kRowFilled);
    EXPECT_EQ(browser.list()->selection(), -1);
}

TEST_F(SlotBrowser, ChoicesThatAreIgnored)
{
    struct Case {
        const char *why;
        int current;
        int allowEmpty;
        int row;
    };
    // Row -1 is no row; 30 is one past the last of 30 slots; row 4 lies above current 3 and is
    // locked; row 7 is empty (only 0 to 5 are filled) with allowEmpty 0.
    const Case cases[] = {
        {"no row", -1, 1, -1},
        {"past the end", -1, 1, 30},
        {"locked campaign level", 3, 0, 4},
        {"empty slot while playing", -1, 0, 7},
    };
    for (const Case &c : cases) {
        open(kModeCampaign, "campaign", 30, {0, 1, 2, 3, 4, 5}, c.allowEmpty, c.current);
        // Presetting id to 42 shows that a refused choice leaves the results untouched.
        setInt(params(), kParamsSlotBrowser, "id", 42);
        EXPECT_FALSE(browser.choose(c.row)) << c.why;
        EXPECT_EQ(currentState(), &browser) << c.why;
        EXPECT_EQ(result("id"), 42) << c.why;
    }
}

TEST_F(SlotBrowser, ChoosingWritesTheResultAndGoesOn)
{
    struct Case {
        int mode;
        const char *prefix;
        std::initializer_list<int> filled;
        int allowEmpty;
        int current;
        int row;
        const char *path;
        int empty;
        int hasNext;
    };
    // Paths take the form Levels/<prefix><row>.qlv. Campaign 3 has slot 4 after it. Campaign 29 is
    // the last slot and gets no next even though slot 0 is filled. Net 6 is the only filled slot,
    // so no other slot follows it.
    const Case cases[] = {
        {kModeCampaign, "campaign", {0, 1, 2, 3, 4}, 0, 3, 3, "Levels/campaign3.qlv", 0, 1},
        {kModeCampaign, "campaign", {0, 29}, 0, 29, 29, "Levels/campaign29.qlv", 0, 0},
        {kModeDownloaded, "net", {6}, 0, -1, 6, "Levels/net6.qlv", 0, 0},
        {kModeEditing, "user", {0}, 1, -1, 12, "Levels/user12.qlv", 1, 1},  // wraps to slot 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Downloaded collections have 50 slots, the others 30.
        open(c.mode, c.prefix, c.mode == kModeDownloaded ? 50 : 30, c.filled, c.allowEmpty, c.current);
        EXPECT_TRUE(browser.choose(c.row));
        EXPECT_EQ(result("id"), c.row);
        EXPECT_EQ(path(), c.path);
        EXPECT_EQ(result("empty"), c.empty);
        EXPECT_EQ(result("hasNext"), c.hasNext);
        EXPECT_STREQ(currentName(), kStatePlay);
    }
}

TEST_F(SlotBrowser, DoubleTapChoosesAndSingleTapOnlySelects)
{
    open(kModeDownloaded, "net", 50, {0, 1}, 0, -1);
    GSlotList *list = browser.list();
    // Row 1 lies at list y + top padding + 1.5 rows.
    const float y = list->screenY() + list->topPadding + 1.5f * list->rowHeight;
    // The first tap on row 1 only selects it.
    list->pointerDown(pointerAt(list->screenX() + 50, y));
    EXPECT_EQ(list->selection(), 1);
    EXPECT_EQ(currentState(), &browser);
    EXPECT_STREQ(browser.titleBox()->getText(), "Level 1") << "choose mode shows the title";
    // A second tap on the same row chooses it.
    list->pointerDown(pointerAt(list->screenX() + 50, y));
    EXPECT_STREQ(currentName(), kStatePlay);
    EXPECT_EQ(path(), "Levels/net1.qlv");
}

TEST_F(SlotBrowser, OkButtonChoosesTheSelectedRow)
{
    open(kModeDownloaded, "net", 50, {4}, 0, -1);
    // Selecting directly stands for a tap, and OK then chooses whatever row is selected.
    browser.list()->setSelection(4);
    browser.okButton()->activate();
    EXPECT_STREQ(currentName(), kStatePlay);
    EXPECT_EQ(result("id"), 4);
}

TEST_F(SlotBrowser, BackClearsTheResultAndReturns)
{
    open(kModeCampaign, "campaign", 30, {0}, 0, 0);
    // Results from an earlier choice, which back must reset to id -1, an empty path and empty 0.
    setInt(params(), kParamsSlotBrowser, "id", 0);
    setText(params(), kParamsSlotBrowser, "path", "Levels/campaign0.qlv");
    setInt(params(), kParamsSlotBrowser, "empty", 1);
    // Enabled so that back's slide offset can be checked.
    setTransitionsEnabled(true);
    browser.backButton()->activate();
    EXPECT_STREQ(currentName(), kStateMainMenu);
    EXPECT_FLOAT_EQ(slideOffsetX(), -800) << "cancelDir 1: in from the left";
    EXPECT_EQ(result("id"), -1);
    EXPECT_EQ(path(), "");
    EXPECT_EQ(result("empty"), 0);
}

TEST_F(SlotBrowser, NextLevelEventAdvancesToTheNextFilledSlot)
{
    LogCapture log("menus-test.log");
    open(kModeDownloaded, "net", 50, {2, 5}, 0, -1);
    ASSERT_TRUE(browser.choose(2));
    EXPECT_EQ(result("hasNext"), 1);

    // Posted to the event queue and handled only when deliverEvents runs.
    postEvent(kStateSlotBrowser, kEventNextLevel);
    deliverEvents();
    EXPECT_EQ(result("id"), 5);
    EXPECT_EQ(path(), "Levels/net5.qlv");
    EXPECT_TRUE(log.has("New next path (5) : Levels/net5.qlv"));
    // Slot 2 comes round again (the list wraps), so there is still a next one.
    EXPECT_EQ(result("hasNext"), 1);

    // Campaign slots 0 and 1 with current 1: choosing the last filled row leaves no next, so the
    // event finds nothing and keeps the id.
    open(kModeCampaign, "campaign", 30, {0, 1}, 0, 1);
    ASSERT_TRUE(browser.choose(1));
    EXPECT_EQ(result("hasNext"), 0);
    postEvent(kStateSlotBrowser, kEventNextLevel);
    deliverEvents();
    EXPECT_TRUE(log.has("Next not found"));
    EXPECT_EQ(result("id"), 1) << "the id is kept";
}

TEST_F(SlotBrowser, ALevelThatDoesNotLoadIsRefusedForPlayWithANotice)
{
    // The result is ignored, since Levels may already exist.
    mkdir("Levels", 0755);
    // The length is passed because the literal holds a NUL byte, at which the std::string
    // constructor would otherwise stop.
    writeFile("Levels/campaign1.qlv", std::string("QLV\x01\x00cut", 8));  // cut off after a few bytes
    open(kModeCampaign, "campaign", 30, {0, 1}, 0, 1);
    // Cleared so the test can show that a refused choice leaves the path empty.
    setText(params(), kParamsSlotBrowser, "path", "");
    EXPECT_FALSE(browser.choose(1));
    EXPECT_EQ(path(), "") << "nothing chosen";
    EXPECT_STREQ(currentName(), kStateSlotBrowser);
    EXPECT_EQ(browser.overlay(), (GenericElement *)browser.notice().panel);
    EXPECT_TRUE(browser.overlayActive());
    EXPECT_EQ(browser.notice().text->text, "LEVEL_DAMAGED");  // the tag: the test languages lack it
    browser.notice().first->activate();
    EXPECT_FALSE(browser.overlayActive());
    // Removes the damaged file so later tests in the same folder do not load it.
    std::remove("Levels/campaign1.qlv");
}

// Watch best and Race ghost show for a level with a saved best run; Race
// ghost plays the level against that run.
TEST_F(SlotBrowser, ALevelWithASavedBestRunOffersWatchingItAndRacingItsGhost)
{
    RTileSet tiles;
    // Start and finish cells need the tileset and its special tiles registered before a level
    // using them is saved.
    ASSERT_TRUE(tiles.loadFromFile(QUILLO_SOURCE_DIR "/assets/tileset.xml"));
    ASSERT_TRUE(initSpecialTiles(&tiles));
    setCurrentTileSet(&tiles);
    mkdir("Levels", 0755);
    mkdir("Runs", 0755);
    char runPath[64];
    {
        Level level(0);
        level.map->setCell(3, 3, kStartIndex);
        level.map->setCell(6, 3, kFinishIndex);
        ASSERT_TRUE(level.saveLevel("Levels/user0.qlv"));
        // user0 and user1 hold the same map, so both match the one best run saved under the map's
        // checksum.
        ASSERT_TRUE(level.saveLevel("Levels/user1.qlv"));
        Replay best;
        // Best runs are found by the played level's checksum, and bestRunPath turns that checksum
        // into the run's file name.
        best.levelChecksum = playedLevelChecksum(level);
        best.logicVersion = kLogicVersion;
        // Seven default inputs; race-ghost play must hand over exactly these seven frames.
        best.frames.assign(7, PlayInput());
        bestRunPath(best.levelChecksum, runPath, sizeof runPath);
        ASSERT_TRUE(saveReplay(runPath, best));
        // A second finish cell changes the map and its checksum, so user2 matches no saved run.
        level.map->setCell(7, 3, kFinishIndex);
        ASSERT_TRUE(level.saveLevel("Levels/user2.qlv"));  // another map: no best run
    }
    open(kModeEditing, "user", 30, {0, 1, 2}, 0, -1);
    const struct {
        int row;
        bool offered;
    } rows[] = {{0, true}, {2, false}, {5, false}, {1, true}};
    for (const auto &r : rows) {
        browser.selectRow(r.row);
        EXPECT_EQ(browser.watchBestButton()->visible, r.offered) << r.row;
        EXPECT_EQ(browser.raceGhostButton()->visible, r.offered) << r.row;
    }
    browser.list()->setSelection(1);
    browser.raceGhostButton()->activate();
    EXPECT_STREQ(currentName(), kStatePlay);
    EXPECT_EQ(path(), "Levels/user1.qlv");
    Replay run;
    // The run handed to play comes with the ghost start kind.
    EXPECT_EQ(takeRunStart(run), kStartGhost);
    EXPECT_EQ(run.frames.size(), 7u);
    for (const char *file : {"Levels/user0.qlv", "Levels/user1.qlv", "Levels/user2.qlv", (const char *)runPath})
        std::remove(file);
    // Cleared before the local tileset goes out of scope.
    setCurrentTileSet(nullptr);
}

TEST_F(SlotBrowser, SavingNamesTheEditorLevel)
{
    Level level(0);
    // The browser writes the given title and the user's name and id into the current level when
    // saving.
    setCurrentLevel(&level);
    setUserName("tester");
    setUserId(31);
    // Editing mode, no filled slots, empty slots allowed, choose mode off and customizing on,
    // which together show the title row.
    open(kModeEditing, "user", 30, {}, 1, -1, false, 1);
    EXPECT_TRUE(browser.titleRowShown());
    browser.titleBox()->setText("My level");
    // Slot 3 is empty, so empty 1 is expected.
    EXPECT_TRUE(browser.choose(3));
    EXPECT_EQ(level.title, "My level");
    EXPECT_EQ(level.author, "tester");
    EXPECT_EQ(level.authorId, 31);
    EXPECT_EQ(result("empty"), 1);
    EXPECT_EQ(path(), "Levels/user3.qlv");
    // Cleared before the local level goes out of scope.
    setCurrentLevel(nullptr);
}

}  // namespace

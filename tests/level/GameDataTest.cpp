// The game-side halves of the game data: the slot list opened for the slot
// browser, and start-up reading the user as the core does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/StateManager.h"
#include "core/LevelFixture.h"
#include "level/GameData.h"
#include "util/Settings.h"

TEST(GameData, OpenSlotListMakesTheListCurrentAndTellsTheBrowser)
{
    static SlotEntry entries[3];
    openSlotList(entries, 3, "user", "CHOOSE");
    EXPECT_EQ(currentSlotList(), entries);
    EXPECT_EQ(currentSlotCount(), 3);
    EXPECT_STREQ(getText(params(), "slot-browser", "prefix", ""), "user");
    EXPECT_STREQ(getText(params(), "slot-browser", "title", ""), "CHOOSE");
    openSlotList(nullptr, 3, "net", "Save");
    EXPECT_EQ(currentSlotCount(), 0);
}

TEST(GameData, InitGameDataLoadsTheUserAndIndexes)
{
    RTileSet *tileset = makeFixtureTileSet();
    mkdir("Levels", 0755);
    setText(settings(), "user", "name", "ada");
    setInt(settings(), "user", "id", 42);
    initGameData();
    EXPECT_STREQ(userName(), "ada");
    EXPECT_EQ(userId(), 42);
    EXPECT_EQ(readFile("Levels/campaign.dat"), std::string(30, '\n'));
    removeEntry(settings(), "user", "name");
    removeEntry(settings(), "user", "id");
    setCurrentTileSet(nullptr);
    delete tileset;
}

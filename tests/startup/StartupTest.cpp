// Start-up without a window: the rules main() follows and the screens and
// map it builds, driven with the renderer recording only.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "Startup.h"
#include "StateNames.h"
#include "TestUtil.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/TileMap.h"
#include "render/Renderer.h"
#include "util/Language.h"
#include "util/Settings.h"

// The cases pin how the frame cap follows frameskip: anything up to 1, negatives included, gives
// 60; 2, 3 and 4 give 60 divided by the frameskip; anything larger stays at 15 (7 gives 15, not
// about 8.6).
TEST(StartupRules, FrameCapFollowsFrameskip)
{
    struct Case {
        int frameskip;
        double fps;
    };
    const Case cases[] = {{-3, 60.0}, {0, 60.0}, {1, 60.0}, {2, 30.0}, {3, 20.0}, {4, 15.0}, {7, 15.0}};
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(frameRateForFrameskip(c.frameskip), c.fps) << c.frameskip;
}

TEST(StartupRules, StoredLanguageOutsideTheTablesMeansEnglish)
{
    struct Case {
        const char *stored;  // null: key missing
        int language;
    };
    // Only stored values 0 to 7 are accepted as they stand; 9, -1 and the non-number "x" all fall
    // back to 0, as does a missing key.
    const Case cases[] = {{nullptr, 0}, {"1", 1}, {"7", 7}, {"9", 0}, {"-1", 0}, {"x", 0}};
    for (const Case &c : cases) {
        // The key is removed before each case so that the value a previous case stored cannot leak
        // into a case that tests the missing key.
        removeEntry(settings(), "misc", "language");
        if (c.stored) setText(settings(), "misc", "language", c.stored);
        EXPECT_EQ(storedLanguage(), c.language) << (c.stored ? c.stored : "(missing)");
    }
    // The key is removed at the end so later tests start with no stored language.
    removeEntry(settings(), "misc", "language");
}

// Before any table is read the caption is built in; with language 1 stored it comes from
// language-tags-sr.txt and is cut to 15 characters ("Sacekajte, molim vas" has 20, leaving
// "Sacekajte, moli"); an out-of-range 9 reads the English table.
TEST(StartupRules, LoadingCaptionIsTheStoredLanguagesTextCutTo15)
{
    // The tables are read from media/ under the working directory; mkdir fails harmlessly when it
    // already exists.
    mkdir("media", 0755);
    writeFile("media/language-tags-en.txt", "[Language]\n_G_LOADING=Loading...\n");
    writeFile("media/language-tags-sr.txt", "[Language]\n_G_LOADING=Sacekajte, molim vas\n");
    EXPECT_STREQ(loadingCaption(), "Ucitavanje...");  // before any table is read
    setText(settings(), "misc", "language", "1");
    loadLanguages();
    EXPECT_STREQ(loadingCaption(), "Sacekajte, moli");
    setText(settings(), "misc", "language", "9");
    // resetLanguages runs before the second load so the table loaded for language 1 does not stay
    // in force.
    resetLanguages();
    loadLanguages();
    EXPECT_STREQ(loadingCaption(), "Loading...");
    removeEntry(settings(), "misc", "language");
    resetLanguages();
}

TEST(StartupRules, InitialMapHasAPocketAlongTheTop)
{
    // An empty tile set is enough here because only cell values are read back.
    RTileSet noTiles;
    TileMap map(50, 50, &noTiles);
    fillInitialMap(&map);
    int filled = 0;
    for (int column = 0; column < 50; ++column)
        for (int row = 0; row < 50; ++row) filled += map.getCell(column, row) == 1;
    // 60 zero cells make up the pocket: columns 1 to 15 and rows 0 to 3, 15 times 4, as the cases
    // at its corners and just outside them confirm.
    EXPECT_EQ(filled, 2500 - 60);
    struct Case {
        int column, row, tile;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {15, 3, 0}, {16, 0, 1}, {1, 4, 1}, {49, 49, 1}};
    for (const Case &c : cases) EXPECT_EQ(map.getCell(c.column, c.row), c.tile) << c.column << "," << c.row;
}

// The whole screen set-up on the shipped tile set descriptor.
TEST(StartupStates, TenScreensInOrderAndTheSplashFirst)
{
    mkdir("media", 0755);
    // The shipped descriptor is copied to media/tileset.xml, where set-up reads it.
    writeFile("media/tileset.xml", readFile(sourcePath("assets/tileset.xml")));
    setRendererHeadless(true);
    initStateManager();
    ASSERT_TRUE(createGameStates());
    loadSharedSounds();
    prepareStates();

    // Registration order: editor and play come first, and the splash, though fourth, is the state
    // made current.
    const char *names[] = {kStateEditor,  kStatePlay,  kStateSlotBrowser, kStateSplash, kStateMainMenu,
                           kStateOptions, kStateLogin, kStateAbout,       kStateVKeyb,  kStateOnlineBrowser};
    ASSERT_EQ(stateCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(stateAt(i)->name(), names[i]) << i;
    EXPECT_EQ(stateAt(0), editorState());
    EXPECT_EQ(stateAt(1), playState());
    ASSERT_NE(currentState(), nullptr);
    EXPECT_STREQ(currentState()->name(), kStateSplash);
    EXPECT_FALSE(isTransitionRunning());
    // prepareStates leaves every one of the ten states initialised.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(stateAt(i)->initialised()) << names[i];

    // When it was built, the editor made its level the current one: a new
    // level on the start-up tile set, walled along the top left.
    TileMap *map = currentMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(currentLevel(), nullptr);
    EXPECT_EQ(map, currentLevel()->map);
    EXPECT_EQ(map->getTileSet(), startupTileSet());
    // On the real start-up tile set the top-left wall cell holds 2 and the inner cell 1,1 is
    // empty.
    EXPECT_EQ(map->getCell(0, 0), 2);
    EXPECT_EQ(map->getCell(1, 1), 0);
}

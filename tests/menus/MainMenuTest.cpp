// The main menu: every button's action, the slot browser's parameters it
// writes for each way of choosing a level, and the exit question.
#include <SDL/SDL.h>

#include "MenusFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GPanel.h"
#include "level/GameData.h"
#include "menus/MainMenuState.h"
#include "online/NetInterface.h"

namespace {

// Each test starts on the main menu with the network refused, the two tiny language tables and the
// local records loaded.
class MainMenu : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        netSetConnectionAllowed(false);  // offline unless a case says otherwise
        loadTestLanguages();
        loadLocalRecords();
        start(&menu);
    }
    void TearDown() override
    {
        // Allows connections again so later tests find the default.
        netSetConnectionAllowed(true);
        MenusTest::TearDown();
    }
    MainMenuState menu;
};

// The defaults "(missing)" and -99 make an absent key fail visibly instead of matching an expected
// value.
const char *browserText(const char *key) { return getText(params(), kParamsSlotBrowser, key, "(missing)"); }
int browserInt(const char *key) { return getInt(params(), kParamsSlotBrowser, key, -99); }

TEST_F(MainMenu, LevelChoicesSetTheBrowserParametersAndSwitch)
{
    // Campaign progress 3: the first three campaign levels are finished.
    for (int id = 100; id < 103; id++) setLocalScore(id, 10);
    // Recounts the finished levels from the scores: ids 100 to 102 give 3, which the campaign
    // choice passes as the browser's current slot.
    updateCampaignProgress();

    struct Case {
        // A pointer to a member lets one table drive all three buttons.
        GButton *MainMenuState::*button;
        int mode;
        const char *prefix;
        const char *title;
        int count;
        int allowEmpty;
        int current;
        const char *okState;
    };
    // Campaign shows 30 slots and starts at the progress. Downloaded shows 50 slots and marks none
    // current. Editing allows empty slots and leads to the editor instead of play.
    const Case cases[] = {
        {&MainMenuState::btnStandard, kModeCampaign, "campaign", "Pick a level", 30, 0, 3, kStatePlay},
        {&MainMenuState::btnDownloaded, kModeDownloaded, "net", "Pick a level", 50, 0, -1, kStatePlay},
        {&MainMenuState::btnEdit, kModeEditing, "user", "Choose", 30, 1, -1, kStateEditor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        // The previous case left the browser current, so the menu is made current again.
        switchTo(&menu, kSlideNone);
        // Left over from an editor save: must not leak into a menu choice.
        setInt(params(), kParamsSlotBrowser, "allowCustomize", 1);
        // These flags are set opposite to what the button must leave, so passing shows that the
        // button reset them.
        setChooseModeFlag(false);
        setPlayTestFlag(true);
        (menu.*c.button)->activate();

        EXPECT_STREQ(currentName(), kStateSlotBrowser);
        EXPECT_EQ(gameMode(), c.mode);
        EXPECT_STREQ(browserText("prefix"), c.prefix);
        EXPECT_STREQ(browserText("title"), c.title);
        EXPECT_EQ(currentSlotCount(), c.count);
        EXPECT_EQ(browserInt("allowEmpty"), c.allowEmpty);
        EXPECT_EQ(browserInt("direction"), 2);
        EXPECT_EQ(browserInt("current"), c.current);
        EXPECT_STREQ(browserText("cancelState"), kStateMainMenu);
        EXPECT_STREQ(browserText("okState"), c.okState);
        EXPECT_EQ(browserInt("cancelDir"), 1);
        EXPECT_EQ(browserInt("allowCustomize"), 0);
        EXPECT_TRUE(chooseModeFlag());
        EXPECT_FALSE(playTestFlag());
    }
}

TEST_F(MainMenu, BrowsingOnlineWithoutConsentDoesNothing)
{
    // Without consent the mode is still set to online, but the screen does not change.
    menu.btnBrowse->activate();
    EXPECT_EQ(currentState(), &menu);
    EXPECT_EQ(gameMode(), kModeOnline);
    EXPECT_EQ(stub(kStateLogin)->enters + stub(kStateOnlineBrowser)->enters, 0);
}

TEST_F(MainMenu, BrowsingOnlineWithConsentGoesThroughTheLoginFirst)
{
    netSetConnectionAllowed(true);
    menu.btnBrowse->activate();
    // With consent, the login comes before the online browser.
    EXPECT_STREQ(currentName(), kStateLogin);
}

TEST_F(MainMenu, OptionsAndAboutAreOpenedWithTheirReturnWay)
{
    menu.btnOptions->activate();
    EXPECT_STREQ(currentName(), kStateOptions);
    EXPECT_STREQ(getText(params(), kStateOptions, "nextState", ""), kStateMainMenu);
    // Options receives the screen and direction to return to.
    EXPECT_EQ(getInt(params(), kStateOptions, "backDir", 0), 1);

    // Back on the menu before the second button is tried.
    switchTo(&menu, kSlideNone);
    menu.btnAbout->activate();
    EXPECT_STREQ(currentName(), kStateAbout);
}

TEST_F(MainMenu, PlaySubMenuSwapsWithTheMainButtons)
{
    // The campaign button is hidden until the play sub-menu opens.
    EXPECT_TRUE(menu.btnStandard->hidden);
    menu.btnPlay->activate();
    EXPECT_TRUE(menu.playMenuShown());
    EXPECT_TRUE(menu.btnPlay->hidden);
    EXPECT_FALSE(menu.btnStandard->hidden);
    // A button that is still sliding ignores a tap; let the slide end.
    for (int i = 0; i < 40; i++) currentState()->stepState(800, 480);
    menu.btnBack->activate();
    EXPECT_FALSE(menu.playMenuShown());
    EXPECT_FALSE(menu.btnPlay->hidden);
    EXPECT_TRUE(menu.btnStandard->hidden);
}

// A mouse resting where the play sub-menu slides in: the next click goes
// to the button that is there now, not to the one that slid away.
TEST_F(MainMenu, ClickWithoutMovingHitsTheButtonThatSlidIn)
{
    // Rests the mouse inside the play button so it becomes the hover element.
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = (Uint16)(menu.btnPlay->x + 20);
    e.motion.y = (Uint16)(menu.btnPlay->y + 20);
    injectEvent(e);
    ASSERT_EQ(menu.hoverElement(), menu.btnPlay);
    // The press and release carry no position of their own, so the click goes to whatever lies
    // under the resting mouse. SDL numbers the left button 1.
    const auto click = [] {
        SDL_Event b = {};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = 1;
        injectEvent(b);
        b.type = SDL_MOUSEBUTTONUP;
        injectEvent(b);
    };
    click();
    ASSERT_TRUE(menu.playMenuShown());
    for (int i = 0; i < 40; i++) menu.stepState(800, 480);
    // Without any motion event, the hover moved to the campaign button that slid in under the
    // mouse.
    EXPECT_EQ(menu.hoverElement(), menu.btnStandard);
    click();
    // The campaign button's action opens the slot browser.
    EXPECT_STREQ(currentName(), kStateSlotBrowser);
}

TEST_F(MainMenu, ExitQuestionQuitsOnYesAndClosesOnNo)
{
    // Starts from running so the question's effect on the flag can be seen.
    setRunning(true);
    menu.btnExit->activate();
    // Exit opens the question as the menu's active overlay.
    EXPECT_EQ(menu.overlay(), menu.exitDialog.panel);
    EXPECT_TRUE(menu.overlayActive());

    // The second button answers no: the overlay closes and the game keeps running.
    menu.exitDialog.second->activate();
    EXPECT_FALSE(menu.overlayActive());
    EXPECT_TRUE(isRunning());

    menu.btnExit->activate();
    // The first button answers yes and stops the game.
    menu.exitDialog.first->activate();
    EXPECT_FALSE(isRunning());
    // Restores running for the tests after this one.
    setRunning(true);
}

TEST_F(MainMenu, CaptionsFollowTheLanguage)
{
    EXPECT_EQ(menu.btnPlay->text, "Play");
    // Switching to language 1 relabels the button at once from the Serbian table.
    setLanguage(1);
    EXPECT_EQ(menu.btnPlay->text, "Igraj");
}

TEST_F(MainMenu, BackgroundSettingIsReadOnce)
{
    // The setting is on when the key is missing. A later change shows only after readSettings is
    // called again.
    EXPECT_TRUE(menu.backgroundOn()) << "on when the key is missing";
    setInt(settings(), "vid", "background", 0);
    menu.readSettings();
    EXPECT_FALSE(menu.backgroundOn());
}

}  // namespace

// The menu screens against the generated game archives: every texture,
// descriptor and language tag they ask for exists, and each screen draws a
// frame with them (the renderer only records).

#include "MenusFixture.h"
#include "gui/GuiSkin.h"
#include "level/SlotBrowserState.h"
#include "menus/AboutState.h"
#include "menus/MainMenuState.h"
#include "menus/OptionsState.h"
#include "menus/SplashState.h"
#include "render/Renderer.h"
#include "util/ArchiveFS.h"

namespace {

using ShippedResources = ShippedDataTest;

TEST_F(ShippedResources, MenuScreensFindEverythingTheyUse)
{
    for (int language = 0; language < 2; language++) {
        SCOPED_TRACE(language);
        LogCapture log("menus-test.log");
        setLanguage(language);
        setInt(settings(), "misc", "language", language);
        SplashState splash;
        MainMenuState menu;
        SlotBrowserState browser;
        OptionsState options;
        AboutState about;
        GameState *screens[] = {&splash, &menu, &browser, &options, &about};
        initStateManager();
        for (GameState *s : screens) registerState(s);
        loadAllStates();
        refreshAllTexts();
        for (GameState *s : screens) {
            switchTo(s, kSlideNone);
            for (int step = 0; step < 3; step++) s->stepState(800, 480);
            beginFrame();
            s->drawState();
            endFrame();
        }
        EXPECT_EQ(log.text().find("[ERROR]"), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find("Key missing"), std::string::npos) << log.text();
        EXPECT_NE(options.btnOK, nullptr);
        shutdownStateManager();
    }
}

}  // namespace

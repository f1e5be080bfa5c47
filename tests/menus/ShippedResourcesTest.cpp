// The menu screens against the generated game archives: every texture,
// descriptor and language tag they ask for exists, and each screen draws a
// frame with them (the renderer only records).
#include <sys/stat.h>

#include "MenusFixture.h"
#include "gui/GuiSkin.h"
#include "hl/ArchiveFS.h"
#include "level/SlotBrowserState.h"
#include "menus/AboutState.h"
#include "menus/MainMenuState.h"
#include "menus/OptionsState.h"
#include "menus/SplashState.h"
#include "render/Renderer.h"

namespace
{

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ShippedResources : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        for (const char *a : archives)
            if (!exists(dataPath(a)))
                GTEST_SKIP() << "generated data not built: " << dataPath(a);
        for (const char *a : archives)
            ASSERT_TRUE(ArchiveFS::mount(dataPath(a).c_str())) << a;
        setRendererHeadless(true);
        resetGuiSkin();
        loadGuiSkin();
        loadLanguage("media/language-tags-en.txt", 0);
        loadLanguage("media/language-tags-sr.txt", 1);
    }
    void TearDown() override
    {
        resetGuiSkin();
        ArchiveFS::unmountAll();
        MenusTest::TearDown();
    }
    const char *archives[3] = {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"};
};

TEST_F(ShippedResources, MenuScreensFindEverythingTheyUse)
{
    for (int language = 0; language < 2; language++)
    {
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
        for (GameState *s : screens)
            registerState(s);
        loadAllStates();
        refreshAllTexts();
        for (GameState *s : screens)
        {
            switchTo(s, 0);
            for (int step = 0; step < 3; step++)
                s->stepState(800, 480);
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

} // namespace

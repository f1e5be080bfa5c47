// Video pieces that need no X server: the extension word match and the
// failure paths of the set-up when no window can be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestUtil.h"
#include "platform/Video.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "util/Log.h"

TEST(ExtensionList, MatchesWholeBlankSeparatedWordsOnly)
{
    const char *list = "GL_OES_a GL_OES_ab GL_EXT_b";
    struct Case {
        const char *name;
        bool found;
    };
    const Case cases[] = {
        {"GL_OES_a", true},             // first word
        {"GL_OES_ab", true},            // middle word that another word starts with
        {"GL_EXT_b", true},             // last word
        {"GL_OES", false},              // prefix of a word
        {"OES_ab", false},              // suffix of a word
        {"GL_OES_a GL_OES_ab", false},  // names hold no blanks
        {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(extensionListHas(list, c.name), c.found) << c.name;
    EXPECT_FALSE(extensionListHas(nullptr, "GL_OES_a"));
    EXPECT_FALSE(extensionListHas(list, nullptr));
    EXPECT_FALSE(hasGLExtension("GL_OES_a"));  // no context: nothing to ask
}

// Without a display the set-up must fail at once with a clear line, never
// hang or fall back to a text-mode driver; with SDL's dummy driver there is a
// window surface but no X11 window for EGL.
TEST(VideoWithoutDisplay, FailsWithAClearLogLine)
{
    struct Case {
        const char *driver;  // SDL_VIDEODRIVER, null: unset
        const char *line;    // expected error line
    };
    const Case cases[] = {
        {nullptr, "[ERROR] SDL video init failed : "},
        {"dummy", "[ERROR] OpenGL ES context failed : "},
    };
    unsetenv("DISPLAY");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "(unset)");
        if (c.driver)
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        EXPECT_FALSE(initDisplay());
        EXPECT_FALSE(videoReady());
        EXPECT_FALSE(managedLoop());
        EXPECT_TRUE(rendererHeadless());
        EXPECT_EQ(viewportCount(), 0);
        closeLog();
        std::string log = readFile("vexa.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("Video mode set\n") == std::string::npos, c.driver == nullptr) << log;
    }
}

// The real window under Xvfb (800 x 480 x 24): the EGL context layer on its
// own, then the whole video set-up with its settings, GL state and resizes.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <SDL/SDL.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <string>

#include "TestUtil.h"
#include "platform/Input.h"
#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// Xvfb resets itself whenever its last client disconnects, and refuses
// connections while it does; the tests open and close SDL's connection many
// times, so one idle connection is held for the whole run.
class HoldXServer : public ::testing::Environment {
public:
    void SetUp() override { display_ = XOpenDisplay(nullptr); }
    void TearDown() override
    {
        if (display_) XCloseDisplay(display_);
    }

private:
    Display *display_ = nullptr;
};
::testing::Environment *const gHoldXServer = ::testing::AddGlobalTestEnvironment(new HoldXServer);

struct Pixel {
    int r, g, b;
};

Pixel clearAndRead(float r, float g, float b, int x, int y)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

void expectPixel(const Pixel &p, int r, int g, int b)
{
    EXPECT_EQ(p.r, r);
    EXPECT_EQ(p.g, g);
    EXPECT_EQ(p.b, b);
}

}  // namespace

TEST(GlesLayer, RefusesUseBeforeInit)
{
    EXPECT_EQ(SDL_GLES_CreateContext(), nullptr);
    EXPECT_EQ(SDL_GLES_MakeCurrent(nullptr), -1);
    EXPECT_EQ(SDL_GLES_RecreateSurface(), -1);
    SDL_GLES_SwapBuffers();  // nothing current: must do nothing
    EXPECT_FALSE(SDL_GLES_IsCurrent());
}

// Draws into a plain SDL window, then into the replacement window a new
// mode brings: the old surface would be the wrong size (and window).
TEST(GlesLayer, ClearsAndReadsBackAcrossANewMode)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 48, 0, SDL_HWSURFACE), nullptr);
    ASSERT_EQ(SDL_GLES_Init(SDL_GLES_VERSION_1_1), 0);
    SDL_GLES_Context *context = SDL_GLES_CreateContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(SDL_GLES_MakeCurrent(context), 0);
    EXPECT_TRUE(SDL_GLES_IsCurrent());
    EXPECT_EQ(std::string((const char *)glGetString(GL_VERSION)).rfind("OpenGL ES-CM 1.", 0), 0u);
    expectPixel(clearAndRead(1, 0, 0, 60, 40), 255, 0, 0);
    SDL_GLES_SwapBuffers();

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SDL_GLES_ReleaseSurface();
    EXPECT_FALSE(SDL_GLES_IsCurrent());
    ASSERT_NE(SDL_SetVideoMode(200, 120, 0, SDL_HWSURFACE), nullptr);
    ASSERT_EQ(SDL_GLES_RecreateSurface(), 0);
    EXPECT_TRUE(glIsTexture(texture)) << "the context (and its textures) must survive";
    expectPixel(clearAndRead(0, 1, 0, 190, 110), 0, 255, 0);
    SDL_GLES_SwapBuffers();

    SDL_GLES_DeleteContext(context);
    EXPECT_FALSE(SDL_GLES_IsCurrent());
    SDL_GLES_Quit();
    SDL_Quit();
}

class VideoSetUp : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (videoReady()) shutdownVideo();
    }

    // Sets the `vid` keys (negative: leave the key out) and runs the set-up.
    static bool openWith(int fullscreen, int width, int height)
    {
        SettingsStore &store = settings();
        removeEntry(store, "vid", "fullscreen");
        removeEntry(store, "vid", "screenX");
        removeEntry(store, "vid", "screenY");
        if (fullscreen >= 0) setInt(store, "vid", "fullscreen", fullscreen);
        if (width >= 0) setInt(store, "vid", "screenX", width);
        if (height >= 0) setInt(store, "vid", "screenY", height);
        return initDisplay();
    }

    static std::string logText()
    {
        closeLog();
        return readFile("vexa.log");
    }
};

TEST_F(VideoSetUp, PicksTheWindowSizeFromTheSettings)
{
    struct Case {
        int fullscreen, width, height;  // -1: key missing
        int expectWidth, expectHeight;
        const char *kind;
    };
    // The Xvfb desktop is 800 x 480.
    const Case cases[] = {
        {-1, -1, -1, 800, 480, "(fullscreen)"},
        {0, 640, 0, 800, 480, "(windowed)"},
        {0, 1024, 600, 1024, 600, "(windowed)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.kind);
        ASSERT_TRUE(openWith(c.fullscreen, c.width, c.height));
        EXPECT_EQ(windowWidth(), c.expectWidth);
        EXPECT_EQ(windowHeight(), c.expectHeight);
        EXPECT_EQ(isFullscreen(), c.fullscreen != 0);
        EXPECT_EQ(logicalWidth(), 800);
        EXPECT_EQ(logicalHeight(), 480);
        int depth = bitsPerPixel();
        shutdownVideo();
        std::string log = logText();
        char line[128];
        snprintf(line, sizeof line, "Current mode : 800 x 480 x %d\n", depth);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        snprintf(line, sizeof line, "Going for video mode : %d x %d x %d %s\n", c.expectWidth, c.expectHeight, depth,
                 c.kind);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_NE(log.find("Video mode set"), std::string::npos);
        EXPECT_NE(log.find("SDL video shutdown"), std::string::npos);
    }
}

TEST_F(VideoSetUp, LeavesTheGLStateTheRendererExpects)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    EXPECT_TRUE(managedLoop());
    EXPECT_FALSE(rendererHeadless());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 480);
    ASSERT_EQ(viewportCount(), 1);
    EXPECT_EQ(viewportAt(0), currentViewport());
    EXPECT_EQ(currentViewport()->resizeBehaviour, 0);
    expectPixel(clearAndRead(0, 0, 1, 799, 479), 0, 0, 255);

    std::string log = logText();
    EXPECT_NE(log.find("GL Renderer : "), std::string::npos);
    EXPECT_NE(log.find("GL Version  : OpenGL ES-CM 1."), std::string::npos) << log;
    // The renderer comes up right after the context: its line follows the vendor's.
    size_t vendor = log.find("GL Vendor   : ");
    ASSERT_NE(vendor, std::string::npos);
    size_t next = log.find('\n', vendor) + 1;
    EXPECT_EQ(log.compare(log.find('|', next), 16, "| VBOs disabled\n"), 0) << log;
}

// Pointer positions reach the screens in logical units of the window's
// viewport, not in window pixels.
TEST_F(VideoSetUp, PointerPositionsArriveInLogicalUnits)
{
    ASSERT_TRUE(openWith(0, 1024, 600));
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 512;
    e.motion.y = 300;
    injectEvent(e);
    EXPECT_EQ(pointerX(), 400);
    EXPECT_EQ(pointerY(), 240);
}

TEST_F(VideoSetUp, AsksTheContextForExtensions)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    std::string all = (const char *)glGetString(GL_EXTENSIONS);
    std::string first = all.substr(0, all.find(' '));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(hasGLExtension(first.c_str()));
    EXPECT_FALSE(hasGLExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(hasGLExtension("GL_NO_SUCH_extension"));
}

// A stretching viewport follows the new window; the logical screen stays
// 800 x 480 and the whole new window can be drawn.
TEST_F(VideoSetUp, ResizeStretchesTheLogicalScreenOverTheNewWindow)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    setResizeBehaviour(currentViewport(), 1);
    ASSERT_TRUE(resizeVideo(1024, 600));
    EXPECT_EQ(windowWidth(), 1024);
    EXPECT_EQ(windowHeight(), 600);
    EXPECT_EQ(logicalWidth(), 800);
    EXPECT_EQ(logicalHeight(), 480);
    EXPECT_FLOAT_EQ(currentViewport()->scaleX, 1024.0f / 800.0f);
    EXPECT_FLOAT_EQ(currentViewport()->scaleY, 600.0f / 480.0f);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 600);
    expectPixel(clearAndRead(1, 1, 0, 1020, 590), 255, 255, 0);
    SDL_GLES_SwapBuffers();
}

// Alt+Enter's switch: full screen at the desktop's size and back to the
// window size of the settings, a drawable surface each time, the choice kept.
TEST_F(VideoSetUp, TogglingFullScreenSwitchesModesAndKeepsTheChoice)
{
    ASSERT_TRUE(openWith(0, 640, 400));
    ASSERT_FALSE(isFullscreen());
    ASSERT_TRUE(toggleFullscreen());
    EXPECT_TRUE(isFullscreen());
    EXPECT_EQ(windowWidth(), 800);  // the Xvfb desktop
    EXPECT_EQ(windowHeight(), 480);
    EXPECT_EQ(getInt(settings(), "vid", "fullscreen", -1), 1);
    expectPixel(clearAndRead(0, 1, 1, 790, 470), 0, 255, 255);
    SDL_GLES_SwapBuffers();

    ASSERT_TRUE(toggleFullscreen());
    EXPECT_FALSE(isFullscreen());
    EXPECT_EQ(windowWidth(), 640);
    EXPECT_EQ(windowHeight(), 400);
    EXPECT_EQ(getInt(settings(), "vid", "fullscreen", -1), 0);
    expectPixel(clearAndRead(1, 1, 0, 630, 390), 255, 255, 0);
    SDL_GLES_SwapBuffers();

    // Alt+Enter reaches the toggle through the input layer.
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    injectEvent(event);
    EXPECT_TRUE(isFullscreen());
}

// A window of another shape: the logical screen keeps its aspect, centred
// between black bars (black even for a screen that never clears, over
// whatever the buffer held), and a resized window's size is kept in the
// settings.
TEST_F(VideoSetUp, FittedScreenIsLetterboxedInAWiderWindow)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    setResizeBehaviour(currentViewport(), kResizeFit);
    ASSERT_TRUE(resizeVideo(1000, 480));
    EXPECT_EQ(getInt(settings(), "vid", "screenX", 0), 1000);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 100);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 480);
    setManagedLoop(false);
    disableClear(currentViewport());
    expectPixel(clearAndRead(1, 1, 1, 50, 240), 255, 255, 255);  // stale contents
    beginFrame();
    static const Colour red = {1.0f, 0.0f, 0.0f};
    drawQuad(nullptr, 0.0f, 0.0f, 800.0f, 480.0f, &red, 1.0f);
    endFrameWithoutSwap();
    unsigned char rgba[4];
    const struct {
        int x, inside;
    } probes[] = {{0, 0}, {99, 0}, {100, 1}, {500, 1}, {899, 1}, {900, 0}, {999, 0}};
    for (const auto &probe : probes) {
        glReadPixels(probe.x, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(rgba[0], probe.inside ? 255 : 0) << "x = " << probe.x;
        EXPECT_EQ(rgba[1], 0) << "x = " << probe.x;
    }
    SDL_GLES_SwapBuffers();
}

TEST_F(VideoSetUp, HidingThePointerInstallsAnInvisibleCursor)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    SDL_Cursor *standard = SDL_GetCursor();
    showSystemCursor(false);
    EXPECT_NE(SDL_GetCursor(), standard);
    showSystemCursor(true);
    EXPECT_EQ(SDL_GetCursor(), standard);
    setCaption("Quillo");
    char *title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Quillo");
}

// A second set-up without a shutdown in between (as test suites do) must
// replace the window and context, not keep drawing into the old surface.
TEST_F(VideoSetUp, SecondSetUpReplacesTheFirst)
{
    ASSERT_TRUE(openWith(0, 0, 0));
    showSystemCursor(false);
    ASSERT_TRUE(openWith(0, 1024, 600));
    EXPECT_EQ(windowWidth(), 1024);
    EXPECT_EQ(viewportCount(), 1);
    expectPixel(clearAndRead(1, 0, 1, 1020, 590), 255, 0, 255);
}

// The play screen drawn for real under Xvfb on the shipped data: the test
// room right after entering, saved as play.png in the release build folder.
// The checks compare it with pictures where one part was taken away (the
// map, the ball, the background), so they hold whatever the art looks like.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "TestScreen.h"
#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "playview/PlayFixture.h"
#include "render/Display.h"
#include "toolkit/PngWriter.h"

namespace {

// Share of the rectangle's pixels whose colour differs clearly.
float changedIn(const Picture &a, const Picture &b, int x0, int y0, int w, int h)
{
    return (float)changedPixels(a, b, x0, y0, w, h) / (w * h);
}

// Screen rectangle of a room cell: with zoom 1 and the camera on the start
// cell's centre (224, 224), world point p shows at p + (176, 16).
struct Rect {
    int x, y, w, h;
};
Rect cellRect(const RoomCell &cell) { return {cell.column * 64 + 176, cell.row * 64 + 16, 64, 64}; }

class PlayShot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        writeFile("settings.ini", "[vid]\nfullscreen=0\nscreenX=800\nscreenY=480\n");
        ready_ = initDisplay();
        if (!ready_) return;
        setManagedLoop(false);
        SDL_GLES_SetSwapInterval(0);
    }
    static void TearDownTestSuite()
    {
        if (ready_) shutdownVideo();
    }
    static bool ready_;
};

bool PlayShot::ready_ = false;

}  // namespace

TEST_F(PlayShot, RoomInPlayShowsBackgroundTilesStarsPortalsBallAndHud)
{
    ASSERT_TRUE(ready_) << "no window";
    if (readFile(dataPath("quillo-data-1.pk7")).empty()) GTEST_SKIP() << "no game data at " << dataPath("");
    PlayState &state = enterRoom();
    ASSERT_NE(state.backgroundTexture, nullptr);
    ASSERT_NE(state.backgroundTexture->glName, 0u) << "textures are uploaded with a window";
    for (float &scale : state.mapView.camera.scale) scale = 1;
    state.stars.slow = 0.25f;  // both entry-portal rings lit

    const Picture normal = shot(state);
    ASSERT_TRUE(writePng((std::string(QUILLO_BUILD_DIR) + "/play.png").c_str(), normal.data(), 800, 480));

    state.ball.alpha = 0;
    const Picture noBall = shot(state);
    state.ball.alpha = 1;
    state.background = false;
    setClearColour(currentViewport(), 0.0f, 0.2f, 0.0f);
    const Picture noBackground = shot(state);
    state.background = true;
    setClearColour(currentViewport(), 0.0f, 0.0f, 0.0f);
    state.map->clear();
    const Picture emptyMap = shot(state);
    enterRoom();  // the room back for later tests

    const Rect floor = {176, kRoomFloorRow * 64 + 16, 800 - 176, 64};
    EXPECT_GT(changedIn(normal, emptyMap, floor.x, floor.y, floor.w, floor.h), 0.5f) << "wall tiles";
    for (const RoomCell &star : kRoomStars) {
        const Rect r = cellRect(star);
        EXPECT_GT(changedIn(normal, emptyMap, r.x, r.y, r.w, r.h), 0.1f) << "star " << star.column;
    }
    for (const RoomCell &portal : {kRoomEntry, kRoomExit}) {
        const Rect r = cellRect(portal);
        EXPECT_GT(changedIn(normal, emptyMap, r.x, r.y, r.w, r.h), 0.1f) << "portal " << portal.column;
    }
    const Rect ball = cellRect(kRoomStart);
    EXPECT_GT(changedIn(normal, noBall, ball.x, ball.y, ball.w, ball.h), 0.2f) << "ball";
    EXPECT_LT(changedIn(normal, noBall, 600, 300, 150, 100), 0.01f) << "only the ball went";
    // An empty stretch left of the title card: the background there, the
    // clear colour without it.
    EXPECT_GT(changedIn(normal, noBackground, 180, 350, 60, 70), 0.5f) << "background";
    const uint8_t *clear = at(noBackground, 210, 385);
    EXPECT_LE(clear[0], 2);
    EXPECT_NEAR(clear[1], 51, 2);
    EXPECT_LE(clear[2], 2);
    // The clock in light yellow at the top left.
    int yellow = 0;
    for (int y = 20; y < 80; y++)
        for (int x = 80; x < 260; x++)
            if (at(normal, x, y)[0] > 200 && at(normal, x, y)[1] > 200 && at(normal, x, y)[2] > 120) yellow++;
    EXPECT_GT(yellow, 100) << "clock text";
}

// In a 16:9 window a stretched screen is widened, so the map is drawn
// narrower to keep its tiles square; a fitted screen (black bars) is 5:3
// already and must not be corrected again.
TEST_F(PlayShot, MapAspectFollowsThePictureNotTheWindow)
{
    ASSERT_TRUE(ready_) << "no window";
    if (readFile(dataPath("quillo-data-1.pk7")).empty()) GTEST_SKIP() << "no game data at " << dataPath("");
    PlayState &state = enterRoom();
    Viewport *viewport = currentViewport();
    setResizeBehaviour(viewport, kResizeStretch);
    ASSERT_TRUE(resizeVideo(1366, 768));
    shot(state);
    EXPECT_NEAR(state.mapView.aspect, 1.0f / 1.06667f, 1e-4f);

    setResizeBehaviour(viewport, kResizeFit);
    fitLogicalSize(viewport);
    shot(state);
    EXPECT_FLOAT_EQ(state.mapView.aspect, 1.0f);

    setResizeBehaviour(viewport, kResizeStretch);
    ASSERT_TRUE(resizeVideo(800, 480));
    setResizeBehaviour(viewport, kResizeKeep);
}

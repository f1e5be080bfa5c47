// The deferred resource queue and the framebuffer effects (recorded headless).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RenderFixtures.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "util/FileUtil.h"

namespace {

// Writes the two files the font loader reads under one base name: a 32x16 solid white RGBA image
// and an INI whose [GlyphSizes] section holds 110 entries, g0 to g109, each set to 20.
void writeQueueFont(const std::string &base)
{
    writeTestPng(base + ".png", 32, 16, PNG_FORMAT_RGBA, solidRgba(32, 16, 255, 255, 255, 255));
    std::string ini = "[GlyphSizes]\n";
    for (int n = 0; n < 110; ++n) ini += "g" + std::to_string(n) + "=20\n";
    writeFile(base + ".ini", ini);
}

class ResourceQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Headless mode records textures and draw operations so the tests can inspect them. The rq
        // directory holds the queued files, and media is where loadDefaultResources looks for the
        // default font.
        setRendererHeadless(true);
        makeDirectory("rq");
        makeDirectory("media");
    }
};

}  // namespace

// A name queued twice before loading keeps one pending entry, and only the latest target receives
// the result. Here first stays null, second gets the font, and the log shows a single batch of one
// resource.
TEST_F(ResourceQueueTest, SameNameTwiceLoadsOnceAndMovesTheTarget)
{
    writeQueueFont("rq/font");
    Font *first = nullptr, *second = nullptr, *third = nullptr;
    queueFont("rq/font", &first);
    queueFont("rq/font", &second);  // before the load: only moves the target
    EXPECT_EQ(countPendingResources(), 1);

    // LogCapture collects log output while it lives, so the test can count the messages that
    // loadPendingResources writes.
    LogCapture log("queue.log");
    loadPendingResources();
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "Need to load 1 resource(s)..."), 1);
    EXPECT_EQ(countOf(text, "Loading done."), 1);
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, getFont("rq/font"));

    // Once the name is loaded, queuing it again fills the target at once and adds nothing pending,
    // so the next loadPendingResources writes no "Need to load" line.
    queueFont("rq/font", &third);  // after the load: the result arrives at once
    EXPECT_EQ(third, second);
    EXPECT_EQ(countPendingResources(), 0);
    LogCapture quiet("queue-quiet.log");
    loadPendingResources();
    EXPECT_EQ(quiet.text().find("Need to load"), std::string::npos);
}

// A failed load writes null into the target and leaves nothing pending. loadPendingResources never
// retries on its own, even after the file appears, so only a fresh queueTexture loads it.
TEST_F(ResourceQueueTest, FailedLoadIsRetriedOnlyWhenQueuedAgain)
{
    // The target starts out pointing at a real texture, so the test can see that the failed load
    // overwrote it with null.
    Texture sentinel = makeTexture(1, 1);
    Texture *texture = &sentinel;  // must be overwritten
    queueTexture("rq/later.png", &texture);
    loadPendingResources();
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(countPendingResources(), 0);

    writeTestPng("rq/later.png", 2, 2, PNG_FORMAT_RGBA, solidRgba(2, 2, 1, 1, 1, 255));
    loadPendingResources();  // nothing pending: no retry
    EXPECT_EQ(texture, nullptr);
    queueTexture("rq/later.png", &texture);
    EXPECT_EQ(countPendingResources(), 1);
    loadPendingResources();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 2u);

    queueTexture(nullptr, &texture);  // ignored
    EXPECT_EQ(countPendingResources(), 0);
}

// After a name is loaded as a texture, queuing it as a font sets the target to null at once and
// logs one error, with no attempt to load it as a font.
TEST_F(ResourceQueueTest, NameQueuedAsAnotherTypeGivesNothing)
{
    writeTestPng("rq/both.png", 2, 2, PNG_FORMAT_RGBA, solidRgba(2, 2, 1, 1, 1, 255));
    Texture *texture = nullptr;
    queueTexture("rq/both.png", &texture);
    loadPendingResources();
    ASSERT_NE(texture, nullptr);
    Font sentinel = {};
    Font *font = &sentinel;
    LogCapture log("queue-type.log");
    queueFont("rq/both.png", &font);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(countOf(log.text(), "[ERROR] Resource queued as another type : rq/both.png"), 1);
}

// loadDefaultResources loads the font under media/UbuntuCondensed, and defaultFont hands back the
// very object getFont returns for that name.
TEST_F(ResourceQueueTest, DefaultFontComesFromMedia)
{
    writeQueueFont("media/UbuntuCondensed");
    loadDefaultResources();
    ASSERT_NE(defaultFont(), nullptr);
    EXPECT_EQ(defaultFont(), getFont("media/UbuntuCondensed"));
}

// createFramebufferTexture returns the same 1024x512 texture named "~framebuffer" on each call.
// drawBlurredScreen records four operations: a screen copy into it, a clear, additive blending,
// then one batch of five quads.
TEST_F(ResourceQueueTest, BlurredScreenDrawsFiveShiftedCopies)
{
    Texture *fb = createFramebufferTexture();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(createFramebufferTexture(), fb);
    EXPECT_EQ(fb->width, 1024u);
    EXPECT_EQ(fb->height, 512u);
    EXPECT_STREQ(fb->name, "~framebuffer");

    struct Case {
        float radius, k;
    } cases[] = {{-1, 0}, {2, 2}, {9, 5}};
    for (const Case &c : cases) {
        freshFrame();
        drawBlurredScreen(c.radius);
        ASSERT_EQ(ropCount(), 4) << c.radius;
        EXPECT_EQ(getRop(0)->type, RopCopyScreen);
        EXPECT_EQ(getRop(0)->texture, fb);
        EXPECT_EQ(getRop(1)->type, RopClear);
        EXPECT_EQ(getRop(2)->type, RopBlend);
        EXPECT_EQ(getRop(2)->blendMode, Additive);
        const VBuffer *batch = getRop(3)->buffer;
        ASSERT_EQ(batch->vertexCount, 30);
        const float k = c.k;
        // Copy 0 sits on the screen and the other four are shifted along two perpendicular
        // directions scaled by k. For k 2, copy 1 starts at (-0.6, -1.4), and its right edge lies
        // at 800 - 0.6 = 799.4.
        const float offsets[5][2] = {
            {0, 0}, {-0.3f * k, -0.7f * k}, {0.3f * k, 0.7f * k}, {-0.7f * k, 0.3f * k}, {0.7f * k, -0.3f * k}};
        for (int i = 0; i < 5; ++i) {
            // Each quad takes six vertices, so copy i starts at vertex 6i. Vertex 0 of a quad is
            // its top-left corner and vertex 4 its bottom-right. Each copy carries alpha 0.2, so
            // five copies add up to full weight.
            const Vertex &tl = batch->vertices[6 * i];
            const Vertex &br = batch->vertices[6 * i + 4];
            EXPECT_FLOAT_EQ(tl.x, offsets[i][0]) << c.radius << " copy " << i;
            EXPECT_FLOAT_EQ(tl.y, offsets[i][1]) << c.radius << " copy " << i;
            EXPECT_FLOAT_EQ(br.x, offsets[i][0] + 800) << c.radius << " copy " << i;
            EXPECT_FLOAT_EQ(tl.a, 0.2f);
        }
        endFrame();
    }
}

// drawFeedbackFrame records an untextured veil, then the framebuffer drawn back enlarged, then a
// screen copy for the next frame. Veil and echo share one alpha derived from the strength, and the
// echo spreads 800z and 480z beyond each screen edge.
TEST_F(ResourceQueueTest, FeedbackFrameFadesAndZooms)
{
    Texture *fb = createFramebufferTexture();
    struct Case {
        float zoom, strength, alpha, z;
    } cases[] = {
        {0.5f, 3, 0.3f, 0.025f},
        {4, 9, 0.5f, 0.05f},  // both clamped
        {-2, 1, 0.1f, -0.05f},
    };
    for (const Case &c : cases) {
        freshFrame();
        // clearEachFrame is set to 1 before each call, so the test can see drawFeedbackFrame
        // switch it off; otherwise the echo would be cleared away.
        currentViewport()->clearEachFrame = 1;
        drawFeedbackFrame(c.zoom, c.strength);
        EXPECT_EQ(currentViewport()->clearEachFrame, 0);
        // untextured veil, then the previous frame, then the copy for the next frame
        ASSERT_EQ(ropCount(), 3);
        const VBuffer *veil = getRop(0)->buffer;
        const VBuffer *echo = getRop(1)->buffer;
        EXPECT_EQ(veil->texture, nullptr);
        EXPECT_EQ(echo->texture, fb);
        EXPECT_FLOAT_EQ(veil->vertices[0].a, c.alpha);
        EXPECT_FLOAT_EQ(echo->vertices[0].a, c.alpha);
        // For z 0.025 the echo runs from (-20, -12) to (820, 492). A negative z pulls it inside
        // the screen instead.
        float dx = 800 * c.z, dy = 480 * c.z;
        EXPECT_FLOAT_EQ(echo->vertices[0].x, -dx);
        EXPECT_FLOAT_EQ(echo->vertices[0].y, -dy);
        EXPECT_FLOAT_EQ(echo->vertices[4].x, 800 + dx);
        EXPECT_FLOAT_EQ(echo->vertices[4].y, 480 + dy);
        EXPECT_EQ(getRop(2)->type, RopCopyScreen);
        endFrame();
    }
    // Zero strength draws nothing but still keeps the copy going.
    freshFrame();
    // With zero strength no vertices are drawn, but the screen copy is still recorded, so the next
    // frame has a picture to echo.
    drawFeedbackFrame(0, 0);
    EXPECT_EQ(frameStats().vertices, 0);
    EXPECT_EQ(getRop(0)->type, RopCopyScreen);
    endFrame();
    // Turns per-frame clearing back on, so later tests do not inherit the feedback state.
    currentViewport()->clearEachFrame = 1;
}

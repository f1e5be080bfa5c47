// Recording rules of the renderer, checked headless on the recorded lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "RenderFixtures.h"
#include "render/Renderer.h"

namespace {

// A position in logical screen units, compared against the x and y of recorded vertices.
struct Point {
    float x, y;
};

// Vertex `i` of the draw ROP at `ropIndex`.
const Vertex &vertexOf(int ropIndex, int i)
{
    // The EXPECT only records a failure and carries on, so callers must pass the index of a draw
    // ROP whose buffer holds at least i + 1 vertices.
    const ROP *rop = getRop(ropIndex);
    EXPECT_TRUE(rop && rop->type == RopDraw);
    return rop->buffer->vertices[i];
}

// Corners of the sprite starting at vertex `first`: TL, TR, BL, BR.
void expectCorners(int ropIndex, int first, Point tl, Point tr, Point bl, Point br, float tolerance = 1e-3f)
{
    // Each sprite is two triangles, TL TR BL then TR BR BL, so the four corners give six expected
    // vertices, with TR and BL checked twice.
    const Point want[6] = {tl, tr, bl, tr, br, bl};
    for (int i = 0; i < 6; ++i) {
        const Vertex &v = vertexOf(ropIndex, first + i);
        EXPECT_NEAR(v.x, want[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(v.y, want[i].y, tolerance) << "vertex " << i;
    }
}

// Every test runs headless in an 800 x 480 window, inside an open frame whose last requested blend
// mode is Alpha. TearDown restores the window size and drops any current viewport, so tests that
// change them leave the next test, fixture or not, the same starting state.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Headless frames still record ROPs and count statistics, but issue no draw calls
        // (drawCalls stays 0 in HeadlessEndFrameCountsButDrawsNothing).
        setRendererHeadless(true);
        setRendererWindowSize(800, 480);
        // Because freshFrame leaves Alpha as the last request, a test's first setBlendMode(Alpha)
        // records nothing.
        freshFrame();
    }
    void TearDown() override
    {
        // Closes whichever frame is open; tests that end and begin frames themselves still leave
        // one open at this point.
        endFrame();
        setCurrentViewport(nullptr);
        setRendererWindowSize(800, 480);
    }
};

}  // namespace

// drawQuad takes x, y, width and height: the corners run from (10, 20) to (10 + 30, 20 + 40) =
// (40, 60). The colour's r, g, b and the separate alpha argument go into every vertex.
TEST_F(RendererTest, QuadIsSixVerticesWithColourAndTextureCorners)
{
    Texture tex = makeTexture(64, 32);
    const Colour colour = {0.25f, 0.5f, 0.75f};
    drawQuad(&tex, 10, 20, 30, 40, &colour, 0.5f);
    ASSERT_EQ(getRop(0)->type, RopDraw);
    EXPECT_EQ(getRop(0)->buffer->texture, &tex);
    expectCorners(0, 0, {10, 20}, {40, 20}, {10, 60}, {40, 60});
    // u/v follow the screen corners: TL (0,0), TR (1,0), BL (0,1), BR (1,1).
    const float u[6] = {0, 1, 0, 1, 1, 0}, v[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const Vertex &vx = vertexOf(0, i);
        EXPECT_EQ(vx.u, u[i]);
        EXPECT_EQ(vx.v, v[i]);
        EXPECT_EQ(vx.r, 0.25f);
        EXPECT_EQ(vx.g, 0.5f);
        EXPECT_EQ(vx.b, 0.75f);
        EXPECT_EQ(vx.a, 0.5f);
    }
    // One index per vertex: six indices for the single sprite.
    EXPECT_EQ(getRop(0)->buffer->indexCount, 6);
}

// A zero size falls back to the texture's width. drawQuad widens to 64 but keeps its own height of
// 20. drawCentred's size is the reach from the centre, so 100 ± 64 gives 36 and 164. drawRotated's
// size is the side of a square, so 64 x 64, ignoring the texture's height of 16.
TEST_F(RendererTest, ZeroSizeMeansTextureWidth)
{
    Texture tex = makeTexture(64, 16);
    drawQuad(&tex, 10, 20, 0, 20, nullptr, 1);      // 64 wide, 20 high
    drawCentred(&tex, 100, 100, 0, 0, nullptr, 1);  // reaches 64 each way
    drawRotated(&tex, 0, 0, 0, 0, nullptr, 1);      // 64 x 64 square
    expectCorners(0, 0, {10, 20}, {74, 20}, {10, 40}, {74, 40});
    expectCorners(0, 6, {36, 36}, {164, 36}, {36, 164}, {164, 164});
    expectCorners(0, 12, {0, 0}, {64, 0}, {0, 64}, {64, 64});
    // A null texture keeps a zero width.
    drawQuad(nullptr, 0, 0, 0, 10, nullptr, 1);
    // The untextured quad starts a second batch (ROP 1), and its top-right vertex stays at x 0
    // because there is no width to fall back to.
    EXPECT_EQ(vertexOf(1, 1).x, 0.0f);
}

// With alpha 0 nothing is recorded by any of the drawQuad, drawQuadRegion, drawRotated or
// drawCentred calls, including the overloads taking a float[2] position.
TEST_F(RendererTest, AlphaZeroRecordsNothing)
{
    Texture tex = makeTexture(8, 8);
    const float at[2] = {5, 5};
    const std::function<void()> draws[] = {
        [&] { drawQuad(&tex, 0, 0, 10, 10, nullptr, 0); },
        [&] { drawQuadRegion(&tex, 0, 0, 10, 10, 0, 0, 1, 1, true, nullptr, 0); },
        [&] { drawRotated(&tex, 0, 0, 10, 45, nullptr, 0); },
        [&] { drawRotated(&tex, at, 10, 45, nullptr, 0); },
        [&] { drawCentred(&tex, 0, 0, 10, 45, nullptr, 0); },
        [&] { drawCentred(&tex, at, 10, 0, nullptr, 0); },
    };
    for (const auto &draw : draws) draw();
    // An empty frame still reports one ROP, of type RopEmpty; frameStats().rops counts it as 0
    // (see HeadlessEndFrameCountsButDrawsNothing).
    EXPECT_EQ(ropCount(), 1);
    EXPECT_EQ(getRop(0)->type, RopEmpty);
    EXPECT_EQ(frameStats().vertices, 0);
}

// drawQuadRegion takes the region's start and extent: u from 0.25 to 0.25 + 0.5 and v from 0.5 to
// 0.5 + 0.25. Both sprites land in one batch, at vertices 0 to 5 and 6 to 11.
TEST_F(RendererTest, RegionAndQuarterTurnCoordinates)
{
    Texture tex = makeTexture(64, 64);
    drawQuadRegion(&tex, 0, 0, 10, 10, 0.25f, 0.5f, 0.5f, 0.25f, false, nullptr, 1);
    drawQuadRegion(&tex, 0, 0, 10, 10, 0.25f, 0.5f, 0.5f, 0.25f, true, nullptr, 1);
    // us 0.25, ue 0.75, vs 0.5, ve 0.75; vertex order TL, TR, BL, TR, BR, BL.
    const float plainU[6] = {0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f};
    const float plainV[6] = {0.5f, 0.5f, 0.75f, 0.5f, 0.75f, 0.75f};
    // Turned, screen TL samples the region's bottom-left (us, ve), TR its top-left, BR its
    // top-right and BL its bottom-right, so the region's top edge runs down the sprite's right
    // side.
    const float turnU[6] = {0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f};
    const float turnV[6] = {0.75f, 0.5f, 0.75f, 0.5f, 0.5f, 0.75f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(vertexOf(0, i).u, plainU[i]) << i;
        EXPECT_FLOAT_EQ(vertexOf(0, i).v, plainV[i]) << i;
        EXPECT_FLOAT_EQ(vertexOf(0, 6 + i).u, turnU[i]) << i;
        EXPECT_FLOAT_EQ(vertexOf(0, 6 + i).v, turnV[i]) << i;
    }
}

TEST_F(RendererTest, RotationTurnsCounterClockwiseOnScreen)
{
    initRenderer();
    Texture tex = makeTexture(16, 16);
    // A quarter turn counter-clockwise (y down) puts the image's top-left at
    // the bottom-left; 450 and -270 degrees are the same turn.
    const float angles[] = {90.0f, 450.0f, -270.0f};
    for (float angle : angles) drawCentred(&tex, 100, 100, 10, angle, nullptr, 1);
    // Unturned, the sprite spans 90 to 110 on both axes. Turned, the image's top-left lands at
    // (90, 110) and its top-right at (90, 90). Each angle adds one sprite to the same batch, at
    // vertex 0, 6 and 12.
    for (int s = 0; s < 3; ++s) expectCorners(0, 6 * s, {90, 110}, {90, 90}, {110, 110}, {110, 90}, 0.01f);
    // drawRotated turns about the square's centre.
    drawRotated(&tex, 0, 0, 20, 180, nullptr, 1);
    // The 20-unit square spans 0 to 20 with its centre at (10, 10), so a half turn swaps opposite
    // corners: TL lands on (20, 20).
    expectCorners(0, 18, {20, 20}, {0, 20}, {20, 0}, {0, 0}, 0.01f);
}

// One batch takes 682 sprites, that is 4092 vertices. The 683rd would bring it to 4098, so it
// opens a second ROP with its own buffer.
TEST_F(RendererTest, SixHundredEightyThirdSpriteStartsSecondBatch)
{
    Texture tex = makeTexture(8, 8);
    for (int i = 0; i < 682; ++i) drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    EXPECT_EQ(frameStats().batches, 1);
    EXPECT_EQ(frameStats().vertices, 4092);
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    FrameStats stats = frameStats();
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.rops, 2);
    EXPECT_EQ(getRop(0)->buffer->vertexCount, 4092);
    EXPECT_EQ(getRop(1)->buffer->vertexCount, 6);
    EXPECT_NE(getRop(0)->buffer, getRop(1)->buffer);
}

// Two draws share a batch when they use the same record, the same non-zero GL name, or a
// sub-texture whose parent has that name, or when both are untextured. Records whose GL name is 0
// only merge with themselves.
TEST_F(RendererTest, BatchesFollowTextureIdentity)
{
    Texture a = makeTexture(8, 8, 5), b = makeTexture(8, 8, 6), sameName = makeTexture(8, 8, 5);
    Texture parent = makeTexture(8, 8, 7), child = makeTexture(4, 4, 0);
    child.parent = &parent;  // a sub-texture draws with its parent's GL name
    Texture headless1 = makeTexture(8, 8), headless2 = makeTexture(8, 8);
    struct Case {
        const char *name;
        const Texture *first, *second;
        int batches;
    } cases[] = {
        {"same record", &a, &a, 1},
        {"same GL name", &a, &sameName, 1},
        {"different GL names", &a, &b, 2},
        {"sub-texture of the parent", &parent, &child, 1},
        {"both untextured", nullptr, nullptr, 1},
        {"textured then untextured", &a, nullptr, 2},
        {"two records without GL names", &headless1, &headless2, 2},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty frame, so the batch and ROP counts hold only the two
        // draws.
        freshFrame();
        drawQuad(c.first, 0, 0, 1, 1, nullptr, 1);
        drawQuad(c.second, 0, 0, 1, 1, nullptr, 1);
        EXPECT_EQ(frameStats().batches, c.batches) << c.name;
        EXPECT_EQ(frameStats().rops, c.batches) << c.name;
    }
}

TEST_F(RendererTest, BlendRequestsAreFiltered)
{
    Texture tex = makeTexture(8, 8);
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    // Equal to the request freshFrame left, so no RopBlend is recorded and the second quad joins
    // the first batch.
    setBlendMode(Alpha);  // same as last requested: nothing recorded
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    EXPECT_EQ(frameStats().batches, 1);
    EXPECT_EQ(frameStats().rops, 1);

    setBlendMode(Additive);
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    // Draw, blend, then draw: a blend change ends the batch, so the third quad opens batch 2 as
    // ROP 2.
    ASSERT_EQ(ropCount(), 3);
    EXPECT_EQ(getRop(1)->type, RopBlend);
    EXPECT_EQ(getRop(1)->blendMode, Additive);
    EXPECT_EQ(frameStats().batches, 2);

    // 4 and -1 fall outside the accepted modes; neither records a ROP nor changes the last
    // request.
    setBlendMode(4);  // out of range: ignored
    setBlendMode(-1);
    EXPECT_EQ(frameStats().rops, 3);
    EXPECT_EQ(lastBlendMode(), Additive);

    // The request survives into the next frame, as GL keeps the state.
    endFrame();
    beginFrame();
    setBlendMode(Additive);
    // Additive is still the last request from the previous frame, so repeating it records nothing.
    EXPECT_EQ(frameStats().rops, 0);
    setBlendMode(AlphaTest);
    // The first op of the new frame replaces the RopEmpty entry at index 0.
    EXPECT_EQ(getRop(0)->type, RopBlend);
}

TEST_F(RendererTest, TransformRecordsAndDepthLimits)
{
    // A single scale argument fills sx and sy, leaving sz at 1. Each flag is set only for a part
    // that differs from identity, so pushTransform(0, 0, 1, 0) records a ROP with no flags.
    pushTransform(5, 6, 2, 30);
    pushTransform(0, 0, 1, 0);
    const float scale[3] = {1, 1, 1}, move[3] = {0, 0, 3};
    // A null rotation sets no rotation flag, and a scale of (1, 1, 1) sets no scale flag; a
    // translation only along z still counts as translation.
    pushTransformVectors(move, nullptr, scale);
    const Transform &t = getRop(0)->transform;
    EXPECT_EQ(getRop(0)->type, RopPushTransform);
    EXPECT_EQ(t.tx, 5);
    EXPECT_EQ(t.ty, 6);
    EXPECT_EQ(t.sx, 2);
    EXPECT_EQ(t.sy, 2);
    EXPECT_EQ(t.sz, 1);
    EXPECT_EQ(t.rz, 30);
    EXPECT_TRUE(t.hasTranslation && t.hasRotation && t.hasScale);
    const Transform &identity = getRop(1)->transform;
    EXPECT_FALSE(identity.hasTranslation || identity.hasRotation || identity.hasScale);
    const Transform &vectors = getRop(2)->transform;
    EXPECT_TRUE(vectors.hasTranslation);
    EXPECT_FALSE(vectors.hasRotation || vectors.hasScale);
    // popTransforms(3) records one RopPopTransform per level, at ROPs 3, 4 and 5.
    popTransforms(3);
    EXPECT_EQ(getRop(3)->type, RopPopTransform);
    EXPECT_EQ(getRop(5)->type, RopPopTransform);
    EXPECT_EQ(transformDepth(), 0);

    LogCapture log("transform.log");
    // At most 31 pushes may be outstanding. The 32nd is refused without a ROP and logs one
    // overflow error. A pop at depth 0 logs one underflow error.
    for (int i = 0; i < 31; ++i) pushTransform(1, 0, 1, 0);
    int rops = ropCount();
    pushTransform(1, 0, 1, 0);  // the 32nd outstanding push
    EXPECT_EQ(ropCount(), rops);
    EXPECT_EQ(transformDepth(), 31);
    popTransforms(31);
    popTransform();
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "[ERROR] Transform stack overflow!"), 1);
    EXPECT_EQ(countOf(text, "[ERROR] Transform stack underflow!"), 1);
}

// The logical screen as large as the window allows with its own aspect,
// centred, and the pointer mapped through the same transform: the picture's
// corner pixels fall on the logical corners, the bars outside 0..799 x 0..479.
TEST(Viewport, FitKeepsTheAspectWithBarsAndMapsThePointerThroughIt)
{
    // Fit scales by the smaller ratio of window to logical size and centres the result. For 1920 x
    // 1080 that is min(2.4, 2.25) = 2.25, giving 1800 x 1080 at x = (1920 − 1800) / 2 = 60. For
    // 1024 x 768 it is 1.28, giving a height of 614.4, cut to 614, at y = (768 − 614) / 2 = 77.
    struct Case {
        int windowW, windowH;
        float x, y, w, h;  // viewport in window pixels (y from the bottom)
    } cases[] = {
        {800, 480, 0, 0, 800, 480},    {1920, 1080, 60, 0, 1800, 1080}, {1366, 768, 43, 0, 1280, 768},
        {1024, 768, 0, 77, 1024, 614}, {600, 600, 0, 120, 600, 360},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << " x " << c.windowH);
        setRendererWindowSize(800, 480);
        Viewport vp;
        initViewport(&vp);
        setLogicalSize(&vp, 800, 480);
        setResizeBehaviour(&vp, kResizeFit);
        onWindowResized(&vp, c.windowW, c.windowH);
        EXPECT_EQ(vp.x, c.x);
        EXPECT_EQ(vp.y, c.y);
        EXPECT_EQ(vp.width, c.w);
        EXPECT_EQ(vp.height, c.h);
        // Whole-pixel sizes make the two scales differ slightly, for example 1024 / 800 = 1.28
        // against 614 / 480 ≈ 1.279.
        EXPECT_NEAR(vp.scaleX, vp.scaleY, 0.005f);  // whole pixels: nearly one scale
        EXPECT_EQ(vp.logicalWidth, 800);

        // The viewport's y counts from the bottom while pointer rows count from the top: for 1024
        // x 768 the picture's top row is 768 − 77 − 614 = 77.
        float top = c.windowH - c.y - c.h;  // window rows count from the top
        float x = c.x, y = top;
        screenToLogical(&vp, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        x = c.x + c.w - 1;
        y = top + c.h - 1;
        screenToLogical(&vp, &x, &y);
        // For 600 x 600 the scale is 0.75, so pixel 599 maps to 599 / 0.75 ≈ 798.7 and row 359 to
        // about 478.7.
        EXPECT_GE(x, 798);  // a window smaller than 800 x 480 has fewer pixels than units
        EXPECT_LE(x, 799);
        EXPECT_GE(y, 478);
        EXPECT_LE(y, 479);
        x = c.x - 1;
        y = top - 1;
        screenToLogical(&vp, &x, &y);
        // Only a window with bars has a pixel just outside the picture. That pixel maps below 0.
        if (c.x > 0) {
            EXPECT_LT(x, 0);  // left bar
        }
        if (top > 0) {
            EXPECT_LT(y, 0);  // top bar
        }
    }
}

TEST_F(RendererTest, ScissorFollowsALetterboxedViewport)
{
    // Bars left and right (the picture at x = 60), then above and below (at y = 77).
    struct Case {
        int windowW, windowH;
        // Expected values are truncated. At 2.25, x is 60 + 22.5 → 82, the width is 225, and the
        // height is 112.5 → 112. At 1024 x 768, x is 12.8 → 12, and the height is 50 × 614 / 480 ≈
        // 63.96 → 63.
        int rect[4];  // the scissor of (10, 20, 100, 50) in window pixels, GL's y up
    } cases[] = {
        {1920, 1080, {60 + 22, 1080 - 45 - 112, 225, 112}},
        {1024, 768, {12, 77 + 614 - 25 - 63, 128, 63}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << " x " << c.windowH);
        freshFrame();
        setRendererWindowSize(c.windowW, c.windowH);
        Viewport vp;
        initViewport(&vp);
        setLogicalSize(&vp, 800, 480);
        // Fits to the window size set just above, giving the same rectangles as the kResizeFit
        // cases.
        fitLogicalSize(&vp);
        setCurrentViewport(&vp);
        pushScissor(10, 20, 100, 50);
        const ROP *rop = getRop(ropCount() - 1);
        ASSERT_EQ(rop->type, RopScissor);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rop->scissor[k], c.rect[k]) << k;
        popScissor();
        setCurrentViewport(nullptr);
    }
}

// Every push and pop records a RopScissor in window pixels. A pop re-records the entry below it,
// or the whole window when the stack empties.
TEST_F(RendererTest, ScissorConvertsToPixelsAndPopsToTheEntryBelow)
{
    // A 1600 x 960 window showing the 800 x 480 logical screen: 2 pixels per unit.
    setRendererWindowSize(1600, 960);
    Viewport vp;
    initViewport(&vp);
    setLogicalSize(&vp, 800, 480);
    setCurrentViewport(&vp);

    pushScissor(10, 20, 100, 50);
    pushScissor(0, 0, 800, 480);
    popScissor();
    popScissor();
    EXPECT_EQ(scissorDepth(), 0);
    struct {
        int x, y, w, h;
    } want[] = {
        {20, 960 - 40 - 100, 200, 100},  // GL's y axis points up
        {0, 0, 1600, 960},
        {20, 820, 200, 100},  // back to the entry below
        {0, 0, 1600, 960},    // depth 1 -> whole window
    };
    ASSERT_EQ(ropCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ROP *rop = getRop(i);
        EXPECT_EQ(rop->type, RopScissor);
        EXPECT_EQ(rop->scissor[0], want[i].x) << i;
        EXPECT_EQ(rop->scissor[1], want[i].y) << i;
        EXPECT_EQ(rop->scissor[2], want[i].w) << i;
        EXPECT_EQ(rop->scissor[3], want[i].h) << i;
    }

    LogCapture log("scissor.log");
    // At depth 0 the pop records no ROP and logs one underflow error. As with transforms, only 31
    // scissors may be outstanding.
    popScissor();  // depth 0
    EXPECT_EQ(ropCount(), 4);
    for (int i = 0; i < 31; ++i) pushScissor(0, 0, 10, 10);
    int rops = ropCount();
    pushScissor(0, 0, 10, 10);  // the 32nd
    EXPECT_EQ(ropCount(), rops);
    EXPECT_EQ(scissorDepth(), 31);
    std::string text = log.text();
    EXPECT_EQ(countOf(text, "[ERROR] Scissor stack underflow!"), 1);
    EXPECT_EQ(countOf(text, "[ERROR] Scissor stack overflow!"), 1);
    // A new frame starts with no scissor pushed.
    endFrame();
    beginFrame();
    EXPECT_EQ(scissorDepth(), 0);
}

TEST_F(RendererTest, RopLimitDropsTheRestOfTheFrameOnce)
{
    Texture tex = makeTexture(8, 8);
    LogCapture log("rops.log");
    // Each request differs from the one before, the first from freshFrame's Alpha, so each would
    // record a RopBlend. Only kMaxRops are kept; the draws, transform and clear that follow are
    // dropped as well.
    for (int i = 0; i < 1100; ++i) setBlendMode(i % 2 == 0 ? Opaque : Alpha);
    EXPECT_EQ(ropCount(), (int)kMaxRops);
    Texture other = makeTexture(8, 8);
    for (int i = 0; i < 300; ++i) drawQuad(i % 2 ? &tex : &other, 0, 0, 1, 1, nullptr, 1);
    pushTransform(1, 1, 1, 0);
    clearScreen();
    EXPECT_EQ(ropCount(), (int)kMaxRops);
    EXPECT_EQ(frameStats().vertices, 0);
    // The last recorded request is what GL will have: the 1024th (index 1023 -> Alpha).
    EXPECT_EQ(lastBlendMode(), Alpha);
    endFrame();
    std::string text = log.text();
    // The limit error appears once however many ops are dropped. Dropped draws ask for no buffers,
    // so no VBuffer error is logged.
    EXPECT_EQ(countOf(text, "[ERROR] Too many ROPs! Limit : 1024"), 1);
    EXPECT_EQ(countOf(text, "Too many VBuffers"), 0);
    EXPECT_EQ(lastFrameStats().rops, (int)kMaxRops);

    // The next frame records normally.
    beginFrame();
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    EXPECT_EQ(frameStats().vertices, 6);
}

TEST_F(RendererTest, VBufferLimitDropsLaterSprites)
{
    Texture a = makeTexture(8, 8), b = makeTexture(8, 8);
    LogCapture log("vbuffers.log");
    // Alternating textures need a new batch per sprite.
    for (int i = 0; i < 200; ++i) drawQuad(i % 2 ? &b : &a, (float)i, 0, 1, 1, nullptr, 1);
    FrameStats stats = frameStats();
    EXPECT_EQ(stats.batches, (int)kMaxVBuffers);
    EXPECT_EQ(stats.vertices, kMaxVBuffers * 6);
    setBlendMode(Additive);  // later state changes are dropped too
    // Once the buffer limit is hit, later ops of the frame are dropped too, so the ROP count stays
    // at one per kept batch.
    EXPECT_EQ(frameStats().rops, (int)kMaxVBuffers);
    endFrame();
    EXPECT_EQ(countOf(log.text(), "[ERROR] Too many VBuffers requested! Limit : 128"), 1);
    beginFrame();
    drawQuad(&a, 0, 0, 1, 1, nullptr, 1);
    EXPECT_EQ(frameStats().batches, 1);
}

TEST_F(RendererTest, HeadlessEndFrameCountsButDrawsNothing)
{
    Texture tex = makeTexture(8, 8);
    for (int i = 0; i < 3; ++i) drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    setBlendMode(Additive);
    drawQuad(&tex, 0, 0, 1, 1, nullptr, 1);
    // Records one ROP, making four: the merged batch of three quads, the blend, the fourth quad
    // and the copy, with 4 × 6 = 24 vertices.
    copyScreenToTexture(&tex);
    endFrame();
    FrameStats last = lastFrameStats();
    EXPECT_EQ(last.rops, 4);
    EXPECT_EQ(last.batches, 2);
    EXPECT_EQ(last.vertices, 24);
    EXPECT_EQ(last.drawCalls, 0);
    beginFrame();
    EXPECT_EQ(ropCount(), 1);
    EXPECT_EQ(frameStats().rops, 0);
}

TEST(Viewport, ResizeBehaviours)
{
    // Static, so that the capture-less lambda assigned to onResize can reach them.
    static int calls = 0, lastW = 0, lastH = 0;
    calls = 0;
    setRendererWindowSize(800, 480);
    Viewport vp;
    initViewport(&vp);
    setLogicalSize(&vp, 800, 480);
    vp.onResize = [](int w, int h) {
        ++calls;
        lastW = w;
        lastH = h;
    };

    // Behaviour 0 leaves size and scale as they were, but still calls onResize.
    onWindowResized(&vp, 1024, 600);  // behaviour 0 keeps everything
    EXPECT_EQ(vp.width, 800);
    EXPECT_EQ(vp.scaleX, 1.0f);

    setResizeBehaviour(&vp, 1);  // stretch
    onWindowResized(&vp, 1600, 960);
    EXPECT_EQ(vp.width, 1600);
    EXPECT_EQ(vp.logicalWidth, 800);
    EXPECT_EQ(vp.scaleX, 2.0f);
    EXPECT_EQ(vp.scaleY, 2.0f);
    float x = 401, y = 201;
    screenToLogical(&vp, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);

    // The logical size follows the window at one unit per pixel.
    setResizeBehaviour(&vp, 2);  // one unit per pixel
    onWindowResized(&vp, 1024, 600);
    EXPECT_EQ(vp.logicalWidth, 1024);
    EXPECT_EQ(vp.logicalHeight, 600);
    EXPECT_EQ(vp.scaleX, 1.0f);

    LogCapture log("viewport.log");
    setResizeBehaviour(&vp, 7);
    onWindowResized(&vp, 640, 480);
    EXPECT_EQ(countOf(log.text(), "[ERROR] Viewport resize behaviour not supported"), 1);
    // onResize ran on all four resizes, including the one with an unsupported behaviour, and last
    // received 640 x 480.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(lastW, 640);
    EXPECT_EQ(lastH, 480);
    setRendererWindowSize(800, 480);
}

namespace {

// The recorded draws of the frame: texture and vertices of each batch.
struct RecordedBatch {
    const Texture *texture;
    std::vector<Vertex> vertices;
};

// Lists draw ROPs in recording order, skipping other types, with vertexCount bounding each copy.
std::vector<RecordedBatch> recordedBatches()
{
    std::vector<RecordedBatch> batches;
    for (int i = 0; i < ropCount(); ++i) {
        const ROP *rop = getRop(i);
        if (rop->type != RopDraw) continue;
        const VBuffer *b = rop->buffer;
        batches.push_back({b->texture, std::vector<Vertex>(b->vertices, b->vertices + b->vertexCount)});
    }
    return batches;
}

}  // namespace

// drawSpriteRow must leave the same ROPs, batches and vertex bytes as a loop of drawQuad calls
// with y 8, size 16 x 24, each sprite's tint and alpha 1. Left and right are halves of the atlas
// through their u coordinates.
TEST_F(RendererTest, SpriteRowRecordsWhatDrawQuadWould)
{
    Texture atlas = makeTexture(64, 64, 3), other = makeTexture(8, 8, 4);
    Texture left = makeTexture(32, 32), right = makeTexture(32, 32);
    left.parent = right.parent = &atlas;
    left.u[CornerTopRight] = left.u[CornerBottomRight] = 0.5f;  // left half of the atlas
    right.u[CornerTopLeft] = right.u[CornerBottomLeft] = 0.5f;  // right half
    const float red[3] = {1, 0, 0}, grey[3] = {0.5f, 0.5f, 0.5f};
    struct Case {
        const char *name;
        // In the last case, 679 sprites are drawn first, so the third row sprite makes 682. The
        // fourth has to start a new batch in the middle of the row.
        int before;  // sprites already in the batch, of the row's first texture
        std::vector<RowSprite> row;
    } cases[] = {
        {"parts of one atlas share a batch", 0, {{&left, 0, red}, {&right, 16, grey}, {&left, 32, red}}},
        {"another texture starts a batch", 0, {{&left, 0, red}, {&other, 16, grey}, {&right, 32, red}}},
        {"flat colour", 0, {{nullptr, 0, red}, {nullptr, 16, grey}, {&other, 32, red}}},
        {"a full batch splits the row",
         679,
         {{&left, 0, red}, {&right, 16, grey}, {&left, 32, red}, {&right, 48, grey}}},
    };
    for (const Case &c : cases) {
        auto prefill = [&c] {
            for (int i = 0; i < c.before; ++i) drawQuad(c.row[0].texture, 0, 0, 1, 1, nullptr, 1);
        };
        freshFrame();
        prefill();
        for (const RowSprite &s : c.row) {
            const Colour colour = {s.tint[0], s.tint[1], s.tint[2]};
            drawQuad(s.texture, s.x, 8, 16, 24, &colour, 1);
        }
        // The drawQuad loop's result is recorded first, as the reference for drawSpriteRow.
        const std::vector<RecordedBatch> want = recordedBatches();
        const int wantRops = frameStats().rops;
        freshFrame();
        prefill();
        drawSpriteRow(c.row.data(), (int)c.row.size(), 8, 16, 24);
        const std::vector<RecordedBatch> got = recordedBatches();
        EXPECT_EQ(frameStats().rops, wantRops) << c.name;
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (size_t b = 0; b < want.size(); ++b) {
            EXPECT_EQ(got[b].texture, want[b].texture) << c.name << ", batch " << b;
            ASSERT_EQ(got[b].vertices.size(), want[b].vertices.size()) << c.name << ", batch " << b;
            // Vertices are compared byte for byte, so even floats that differ only in their last
            // bit fail.
            for (size_t v = 0; v < want[b].vertices.size(); ++v)
                EXPECT_EQ(memcmp(&got[b].vertices[v], &want[b].vertices[v], sizeof(Vertex)), 0)
                    << c.name << ", batch " << b << ", vertex " << v;
        }
    }
}

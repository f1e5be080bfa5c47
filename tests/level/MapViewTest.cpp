/*
 * Draws a TileMap through MapView into the headless renderer and checks vertex counts, the order
 * of special-tile callbacks, the transforms pushed, and the mapping from screen points to cells.
 * recordSpecial logs each callback's arguments and the frame's vertex count at that moment, so a
 * test can show that all plain quads were recorded before any callback ran. The fixture builds the
 * fixture tileset and begins a frame; TearDown pops any leftover transforms, ends the frame and
 * drops the current tileset before deleting it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/LevelFixture.h"
#include "level/MapView.h"
#include "level/TileMap.h"
#include "render/Renderer.h"

namespace {

struct SpecialCall {
    const RTile *tile;
    int column, row;
    float x, y, w, h;
    uint8_t flag;
    // Equal values in every record mean no plain quad was added between callbacks.
    int verticesBefore;  // plain quads recorded when the callback ran
};

// The context is the vector passed to setSpecialDraw, cast back here.
void recordSpecial(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t flag,
                   void *context)
{
    auto *calls = static_cast<std::vector<SpecialCall> *>(context);
    calls->push_back({tile, column, row, x, y, w, h, flag, frameStats().vertices});
}

class MapViewDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        tileset = makeFixtureTileSet();
        setRendererHeadless(true);
        beginFrame();
    }
    void TearDown() override
    {
        // Pops every transform still on the stack, such as the two that drawVisible leaves, before
        // the frame ends.
        popTransforms(transformDepth());
        endFrame();
        setCurrentTileSet(nullptr);
        delete tileset;
    }
    RTileSet *tileset = nullptr;
};

}  // namespace

TEST_F(MapViewDraw, PlainTilesAreQuadsAndSpecialTilesGoToTheCallbackAfterThem)
{
    TileMap map(50, 50, tileset);
    MapView view(&map);
    map.setCell(0, 0, 2);
    map.setCell(5, 1, 3);
    map.setCell(2, 2, kStarIndex);      // specDraw in the descriptor
    map.setCell(1, 3, kPortal3bIndex);  // portal copies draw specially
    map.setCell(9, 9, 2);               // outside the range below
    view.specialDrawUserFlag = 7;
    std::vector<SpecialCall> calls;
    view.setSpecialDraw(recordSpecial, &calls);

    int before = frameStats().vertices;
    view.drawRange(0, 0, 6, 6, false);
    // Six vertices per plain quad. Only (0,0) and (5,1) are plain and inside the range; (9,9) lies
    // outside it.
    EXPECT_EQ(frameStats().vertices - before, 2 * 6);  // two plain quads
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].tile, tileset->tileAt(kStarIndex));  // row order: (2, 2) before (1, 3)
    EXPECT_EQ(calls[0].column, 2);
    EXPECT_FLOAT_EQ(calls[0].x, 128.0f);
    // Cell (2,2) with 64-unit tiles starts at 2 * 64 = 128 on both axes.
    EXPECT_FLOAT_EQ(calls[0].y, 128.0f);
    EXPECT_FLOAT_EQ(calls[0].w, 64.0f);
    EXPECT_EQ(calls[0].flag, 7);
    EXPECT_EQ(calls[1].tile, tileset->tileAt(kPortal3bIndex));
    EXPECT_EQ(calls[1].verticesBefore, calls[0].verticesBefore);  // all plain tiles came first
    EXPECT_EQ(calls[0].verticesBefore - before, 2 * 6);
}

TEST_F(MapViewDraw, ViewPushesTheCameraAndOnlyVisibleCellsAreDrawn)
{
    TileMap map(50, 50, tileset);
    MapView view(&map);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 50; ++c) map.setCell(c, r, 2);
    view.camera.translation[0] = -400;
    view.camera.translation[1] = -240;
    view.aspect = 1.0f;
    int depth = transformDepth();
    int before = frameStats().vertices;
    // The camera centres world (400,240). Columns 0..13 and rows 0..8 (end exclusive) are visible,
    // so 13 * 8 cells at 6 vertices each gives 624 vertices.
    view.drawVisible(800, 480, true);
    EXPECT_EQ(transformDepth(), depth + 2);  // screen centre, then the camera
    EXPECT_EQ(frameStats().vertices - before, 13 * 8 * 6);
    const ROP *camera = nullptr;
    // The last push is the camera, pushed after the screen-centre transform, so its tx and sx are
    // the camera's own values.
    for (int i = 0; i < ropCount(); ++i)
        if (getRop(i)->type == RopPushTransform) camera = getRop(i);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->transform.tx, -400.0f);
    EXPECT_FLOAT_EQ(camera->transform.sx, 1.0f);
}

TEST_F(MapViewDraw, ManySpecialTilesAllFollowThePlainOnesInRowOrder)
{
    // More special cells than the map keeps while drawing: it scans again.
    TileMap map(40, 40, tileset);
    MapView view(&map);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) map.setCell(c, r, c == 0 ? 2 : kStarIndex);
    // Plain quads are one per row here, so the quad for row 5 starts at vertex before + 5 * 6; row
    // 4 is untinted and keeps green at 1.
    map.setTint(0, 5, 0.25f, 0.5f, 0.75f);
    std::vector<SpecialCall> calls;
    view.setSpecialDraw(recordSpecial, &calls);
    int before = frameStats().vertices;
    view.drawRange(0, 0, 40, 40, false);
    EXPECT_EQ(frameStats().vertices - before, 40 * 6);
    ASSERT_EQ(calls.size(), 40u * 39u);
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].row, (int)i / 39) << i;
        ASSERT_EQ(calls[i].column, 1 + (int)i % 39) << i;
        ASSERT_EQ(calls[i].verticesBefore - before, 40 * 6) << i;
    }
    // Each plain quad carries its cell's tint.
    const ROP *draw = nullptr;
    for (int i = 0; i < ropCount(); ++i)
        if (getRop(i)->type == RopDraw) draw = getRop(i);
    ASSERT_NE(draw, nullptr);
    const Vertex &tinted = draw->buffer->vertices[before + 5 * 6];
    EXPECT_FLOAT_EQ(tinted.y, 5 * 64.0f);
    EXPECT_FLOAT_EQ(tinted.r, 0.25f);
    EXPECT_FLOAT_EQ(tinted.b, 0.75f);
    EXPECT_FLOAT_EQ(draw->buffer->vertices[before + 4 * 6].g, 1.0f);
}

TEST_F(MapViewDraw, PointerMapsToCellsThroughTheCamera)
{
    TileMap map(50, 50, tileset);
    MapView view(&map);
    view.camera.translation[0] = -400;  // screen centre on world (400, 240)
    view.camera.translation[1] = -240;
    struct Case {
        float x, y;
        int column, row;
    };
    const Case cases[] = {
        {0, 0, 0, 0},                        // top left of the world
        {63.9f, 64, 0, 1}, {-30, 10, 0, 0},  // up to one tile left: truncated toward zero, column 0
        {-70, 10, -1, 0},                    // further out
        {800, 480, 12, 7},
    };
    // With the centre on world (400,240), screen (800,480) maps to world (800,480): 800 / 64 =
    // 12.5 gives column 12, and 480 / 64 = 7.5 gives row 7.
    for (const Case &c : cases) {
        WorldPoint w = view.screenToWorld(c.x, c.y, 800, 480);
        EXPECT_EQ(map.columnAtWorld(w.x), c.column) << c.x;
        EXPECT_EQ(map.rowAtWorld(w.y), c.row) << c.y;
    }
    view.zoomBy(2.0f);
    // At zoom 2, 100 screen units right of centre is 50 world units, so 400 + 50 = 450.
    WorldPoint w = view.screenToWorld(400 + 100, 240, 800, 480);
    EXPECT_FLOAT_EQ(w.x, 450.0f);
    view.pan(100, 0);  // 100 screen units at zoom 2 move 50 world units
    EXPECT_FLOAT_EQ(view.camera.translation[0], -350.0f);
    // Zoom 2 lies above the 1.5 limit, so the scale is cut to 1.5.
    view.clampZoom(0.5f, 1.5f);
    EXPECT_FLOAT_EQ(view.camera.scale[1], 1.5f);
}

TEST_F(MapViewDraw, VisibleRangeCoversTheScreen)
{
    TileMap map(50, 50, tileset);
    MapView view(&map);
    view.camera.translation[0] = -400;
    view.camera.translation[1] = -240;
    int c0, r0, c1, r1;
    view.visibleRange(800, 480, &c0, &r0, &c1, &r1);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(c1, 13);  // trunc(800 / 64) + 1
    EXPECT_EQ(r1, 8);
    view.camera.translation[0] = -10000;  // far right: clamped to the map
    view.visibleRange(800, 480, &c0, &r0, &c1, &r1);
    // Far outside the map, both ends clamp to the map width of 50, which leaves an empty range.
    EXPECT_EQ(c0, 50);
    EXPECT_EQ(c1, 50);
}

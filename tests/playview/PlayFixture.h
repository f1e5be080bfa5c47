// A play state on the shipped game data (archives of the release data
// folder: tileset, textures, font, GUI descriptor), playing a small room
// built in code as a play-test (no level file), plus a reader for the
// sprites the renderer recorded. Shared by the headless and the display tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "app/StateManager.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "play/PlayState.h"
#include "play/PlayWidgets.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "util/ArchiveFS.h"

// Cells of the test room (column, row).
struct RoomCell {
    int column, row;
};
const RoomCell kRoomStart = {3, 3};
const RoomCell kRoomStars[2] = {{5, 3}, {7, 3}};
const RoomCell kRoomEntry = {8, 2};    // portal pair 0 in
const RoomCell kRoomExit = {1, 2};     // portal pair 0 out
const RoomCell kRoomBooster = {6, 1};  // pushes up
const RoomCell kRoomFinish = {9, 3};
const int kRoomFloorRow = 4;  // walls under the room, columns 0..11

inline int tileIndexOf(RTileSet *tileset, const char *tag)
{
    for (int i = 0; i < tileset->tileCount(); ++i)
        if (std::string(tileset->tiles[i]->tag) == tag) return i + 1;
    return 0;
}

// Loaded once per test executable: the engine services are process-wide.
struct PlayWorld {
    RTileSet *tileset = nullptr;
    Level *level = nullptr;
    PlayState *state = nullptr;
};

inline PlayWorld &playWorld()
{
    static PlayWorld world;
    if (world.state) return world;
    for (const char *archive : {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"})
        EXPECT_TRUE(ArchiveFS::mount(dataPath(archive).c_str())) << archive;
    loadDefaultResources();
    resetGuiSkin();
    loadGuiSkin();
    world.tileset = new RTileSet(nullptr, "media/tileset.xml");
    queueTileAtlas(world.tileset);
    loadPendingResources();
    assignTileTextures();
    EXPECT_TRUE(initSpecialTiles(world.tileset));
    setCurrentTileSet(world.tileset);
    initGameData();
    world.level = createLevel(0);
    world.level->title = "Green Room";
    world.level->author = "tester";
    TileMap *map = world.level->map;
    for (int c = 0; c <= 11; ++c) map->setCell(c, kRoomFloorRow, tileIndexOf(world.tileset, "wall"));
    map->setCell(kRoomStart.column, kRoomStart.row, kStartIndex);
    for (const RoomCell &s : kRoomStars) map->setCell(s.column, s.row, kStarIndex);
    map->setCell(kRoomEntry.column, kRoomEntry.row, kPortal1aIndex);
    map->setCell(kRoomExit.column, kRoomExit.row, kPortal1bIndex);
    map->setCell(kRoomBooster.column, kRoomBooster.row, tileIndexOf(world.tileset, "boost_up"));
    map->setCell(kRoomFinish.column, kRoomFinish.row, tileIndexOf(world.tileset, "finish"));
    setCurrentLevel(world.level);
    setPlayTestFlag(true);

    initStateManager();
    setTransitionsEnabled(false);
    world.state = new PlayState();
    registerState(world.state);
    world.state->requestResources();
    loadPendingResources();
    world.state->initialiseOnce();
    return world;
}

// The play state entered afresh on the test room (current, level reset).
inline PlayState &enterRoom()
{
    PlayState &state = *playWorld().state;
    // What a test left open goes away, as every way out of the game screen
    // puts it away before the screen is entered again.
    PlayWidgets &w = state.widgets;
    state.setOverlay(nullptr);
    state.setOverlayActive(false);
    showNow(w.btnPause);
    for (GenericElement *e : {w.pauseMenu, w.spinner, w.restartDialog, w.exitDialog, w.voteDialog}) hideNow(e);
    state.skipNextEnter = false;
    state.resetPointerState();
    switchTo(&state, kSlideNone);
    return state;
}

// ---- Recorded sprites ------------------------------------------------------

inline const Texture *rootOf(const Texture *texture)
{
    while (texture && texture->parent) texture = texture->parent;
    return texture;
}

// One recorded quad (six vertices) with the blend mode in force.
struct Sprite {
    int blend;             // BlendMode
    const Texture *root;   // texture owning the image (null: flat colour)
    float x0, y0, x1, y1;  // bounding box in the coordinates it was recorded in
    float r, g, b, a;      // colour of its first vertex
};

// Every quad of the frame being recorded; `startBlend` is the blend mode in
// force when the frame began.
inline std::vector<Sprite> recordedSprites(int startBlend)
{
    std::vector<Sprite> sprites;
    int blend = startBlend;
    for (int i = 0; i < ropCount(); ++i) {
        const ROP *rop = getRop(i);
        if (rop->type == RopBlend) blend = rop->blendMode;
        if (rop->type != RopDraw || !rop->buffer) continue;
        const VBuffer &buffer = *rop->buffer;
        for (int v = 0; v + 6 <= buffer.vertexCount; v += 6) {
            Sprite s = {blend, rootOf(buffer.texture), 1e9f, 1e9f, -1e9f, -1e9f, 0, 0, 0, 0};
            for (int k = 0; k < 6; ++k) {
                const Vertex &vx = buffer.vertices[v + k];
                s.x0 = std::min(s.x0, vx.x);
                s.y0 = std::min(s.y0, vx.y);
                s.x1 = std::max(s.x1, vx.x);
                s.y1 = std::max(s.y1, vx.y);
            }
            const Vertex &first = buffer.vertices[v];
            s.r = first.r;
            s.g = first.g;
            s.b = first.b;
            s.a = first.a;
            sprites.push_back(s);
        }
    }
    return sprites;
}

inline bool near(float a, float b) { return a > b - 1e-3f && a < b + 1e-3f; }

inline bool hasColour(const Sprite &s, float r, float g, float b)
{
    return near(s.r, r) && near(s.g, g) && near(s.b, b);
}

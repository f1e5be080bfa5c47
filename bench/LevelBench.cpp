// Costs of the level model: reading a level from memory, building and
// clearing the physics of a fully solid map, and recording the visible part
// of a map (headless renderer).
#include <benchmark/benchmark.h>

#include <chipmunk/chipmunk.h>
#include <string>

#include "level/Level.h"
#include "level/MapPhysics.h"
#include "level/MapView.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "physics/Physics.h"
#include "render/Renderer.h"
#include "util/ByteStream.h"

// Builds the bench tileset once and caches it in a function static, so every benchmark shares one
// tileset that is also set as current and never freed.
static RTileSet *benchTileSet()
{
    static RTileSet *tileset = nullptr;
    if (tileset) return tileset;
    std::string text = "<tileset>";
    const int ids[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20};
    const char *tags[] = {"finish", "wall", "rubber", "start", "o1", "o2",   "o3",
                          "o4",     "b1",   "b2",     "b3",    "b4", "star", "portal1a"};
    // Only index 1, the "wall" tag with id 2, gets otype "1"; the other 13 tiles get "0".
    for (int i = 0; i < 14; ++i)
        text += "<tile id=\"" + std::to_string(ids[i]) + "\" tag=\"" + tags[i] + "\" otype=\"" + (i == 1 ? "1" : "0") +
                "\"/>";
    text += "</tileset>";
    tileset = new RTileSet();
    tileset->loadFromText(text.data(), text.size(), "bench");
    initSpecialTiles(tileset);
    setCurrentTileSet(tileset);
    return tileset;
}

// Sets value 2 where (c + r) % 3 == 0, such as (0,0), (1,2) and (3,0), and 0 everywhere else, so
// about a third of the cells are filled.
static void fillWalls(TileMap *map)
{
    for (int r = 0; r < map->getHeight(); ++r)
        for (int c = 0; c < map->getWidth(); ++c) map->setCell(c, r, (c + r) % 3 == 0 ? 2 : 0);
}

static void BM_ReadLevel(benchmark::State &state)
{
    benchTileSet();
    Level level(0);
    fillWalls(level.map);
    // The level is written once, outside the timed loop, so only reading is measured.
    ByteStream *image = createStream(kLevelFileCapacity);
    level.writeLevel(image);
    for (auto _ : state) {
        // Rewinds to the start each time so that every readLevel parses the same bytes.
        seek(image, 0);
        benchmark::DoNotOptimize(level.readLevel(image));
    }
    freeStream(image);
}
BENCHMARK(BM_ReadLevel);

static void BM_BuildAndClearSolidMap(benchmark::State &state)
{
    benchTileSet();
    TileMap map(50, 50, benchTileSet());
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 50; ++c) map.setCell(c, r, 2);
    cpSpace *space = cpSpaceNew();
    MapPhysics physics;
    for (auto _ : state) {
        // Each iteration pairs buildIn with clear, so every build starts from the same cleared
        // state on the same space.
        physics.buildIn(map, space, nullptr);
        physics.clear();
    }
    cpSpaceFree(space);
}
BENCHMARK(BM_BuildAndClearSolidMap)->Unit(benchmark::kMillisecond);

static void BM_RecordVisibleMap(benchmark::State &state)
{
    setRendererHeadless(true);
    TileMap map(50, 50, benchTileSet());
    fillWalls(&map);
    MapView view(&map);
    // Shifts the camera by -1600 on both axes before drawing the 800 x 480 view of the map.
    view.camera.translation[0] = -1600;
    view.camera.translation[1] = -1600;
    for (auto _ : state) {
        beginFrame();
        view.drawVisible(800, 480, true);
        popTransforms(2);
        endFrame();
    }
}
BENCHMARK(BM_RecordVisibleMap);

BENCHMARK_MAIN();

// Recording cost of the play screen's drawing alone (no GUI, no logic),
// headless, on a full 50 x 50 level in its heaviest state: the camera at
// the smallest zoom so every cell is visible, every cell painted, 30 stars
// half collected (each with its sparkle), all six portals, 100 boosters, the
// flick arrows, three feat messages, both completion lines and the title
// card. Tiles come from one atlas, as in the game, so they batch the same
// way. The font, sounds and overlay descriptor are read from the game's
// archives when the benchmark runs in the game's data folder (as `make bench`
// runs it); without them the texts are skipped (the `font` counter says
// which). Every operator new is counted.
#include <benchmark/benchmark.h>

#include <cstring>

#include "AllocCounter.h"
#include "HeavyFrame.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "play/PlayState.h"
#include "play/PlayView.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "util/ArchiveFS.h"

namespace {

const char *kTiles = "<tileset tileWidth=\"64\" tileHeight=\"64\" orientation=\"rd\">"
                     "<tile id=\"1\" tag=\"finish\" repr=\"F\"/>"
                     "<tile id=\"2\" tag=\"wall\" repr=\"#\" otype=\"1\"/>"
                     "<tile id=\"3\" tag=\"rubber\" repr=\"%\" otype=\"1\"/>"
                     "<tile id=\"4\" tag=\"start\" repr=\"S\"/>"
                     "<tile id=\"7\" tag=\"oneway_down\" repr=\"d\"/><tile id=\"8\" tag=\"oneway_left\" repr=\"l\"/>"
                     "<tile id=\"9\" tag=\"oneway_up\" repr=\"u\"/><tile id=\"10\" tag=\"oneway_right\" repr=\"r\"/>"
                     "<tile id=\"11\" tag=\"boost_up\" repr=\"U\" specDraw=\"1\"/>"
                     "<tile id=\"12\" tag=\"boost_right\" repr=\"R\" specDraw=\"1\"/>"
                     "<tile id=\"13\" tag=\"boost_down\" repr=\"D\" specDraw=\"1\"/>"
                     "<tile id=\"14\" tag=\"boost_left\" repr=\"L\" specDraw=\"1\"/>"
                     "<tile id=\"19\" tag=\"star\" repr=\"*\" specDraw=\"1\"/>"
                     "<tile id=\"20\" tag=\"portal1a\" repr=\"[\" specDraw=\"1\"/>"
                     "</tileset>";

// Tile indices of the tileset above (portal copies appended after it).
enum { kWall = 2, kRubber = 3, kOneWay = 5, kBoostUp = 9, kStar = 13, kPortalFirst = 14 };

// Every cell painted: walls and rubber in a checkerboard with one-way rows,
// 100 boosters of all four directions, 30 stars, the three portal pairs.
void paintFullLevel(TileMap *map)
{
    for (int c = 0; c < 50; ++c)
        for (int r = 0; r < 50; ++r) map->setCell(c, r, r % 7 == 3 ? kOneWay + c % 4 : ((c + r) % 2 ? kWall : kRubber));
    for (int i = 0; i < 100; ++i) map->setCell(1 + (i * 13) % 48, 1 + (i * 29) % 48, kBoostUp + i % 4);
    for (int i = 0; i < 30; ++i) map->setCell(2 + (i * 7) % 46, 2 + (i * 3) % 46, kStar);
    for (int p = 0; p < 6; ++p) map->setCell(5 + 7 * p, 45, kPortalFirst + p);
    map->setCell(3, 3, kStartIndex);
}

// A blank atlas record: sizes and coordinates only (headless, no GL).
Texture *makeAtlas()
{
    Texture *atlas = new Texture();
    std::strcpy(atlas->name, "bench-atlas");
    atlas->width = atlas->height = 256;
    setDefaultCoords(atlas);
    return atlas;
}

struct ViewRig {
    ViewRig()
    {
        setRendererHeadless(true);
        initRenderer();
        hasFont = ArchiveFS::mount("quillo-data-1.pk7");
        ArchiveFS::mount("quillo-data-2.pk7");
        ArchiveFS::mount("quillo-arm-patch-2.pk7");
        if (hasFont) loadDefaultResources();
        hasFont = defaultFont() != nullptr;
        tileset = new RTileSet();
        tileset->loadFromText(kTiles, std::strlen(kTiles), "bench");
        setTileAtlas(tileset, makeAtlas());
        assignTileTextures();
        initSpecialTiles(tileset);
        setCurrentTileSet(tileset);
        level = new Level(0);
        level->title = "Benchmark Hall";
        level->author = "bench";
        paintFullLevel(level->map);
        setCurrentLevel(level);
        setPlayTestFlag(true);
        state = new PlayState();
        state->initialiseOnce();
        state->enter();
        makeHeavyFrame(*state);
    }
    bool hasFont;
    RTileSet *tileset;
    Level *level;
    PlayState *state;
};

ViewRig &rig()
{
    static ViewRig *instance = new ViewRig();
    return *instance;
}

void BM_PlayScreenRecordFullLevel(benchmark::State &bench)
{
    ViewRig &r = rig();
    auto frame = [&r] {
        beginFrame();
        drawPlayScreen(*r.state);
        endFrame();
    };
    frame();
    long before = allocationCount();
    for (auto _ : bench) frame();
    const FrameStats stats = lastFrameStats();
    bench.counters["allocs_per_frame"] = (double)(allocationCount() - before) / (double)bench.iterations();
    bench.counters["rops"] = stats.rops;
    bench.counters["batches"] = stats.batches;
    bench.counters["vertices"] = stats.vertices;
    bench.counters["font"] = r.hasFont ? 1 : 0;
}
BENCHMARK(BM_PlayScreenRecordFullLevel);

}  // namespace

BENCHMARK_MAIN();

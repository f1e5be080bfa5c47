// The heaviest play frame drawn for real through GL on an X display (run it
// under Xvfb: scripts/with-xvfb build/bench/bench_PlayViewGLBench from the
// game's data folder): a full 50 x 50 level of the shipped tile set at the
// smallest zoom, every cell visible, 30 stars being taken, all six portals,
// 100 boosters, the flick arrows, feat messages, completion lines and the
// title card. Each iteration records the frame, executes it, swaps and waits
// for GL to finish, in a window of 800 x 480 and of 1920 x 1080 with the
// logical screen fitted as in the game. The software renderer is held to one
// thread (LP_NUM_THREADS=1 unless set). The CPU column is the whole process's
// CPU time per frame, the software renderer's thread included: on a loaded
// machine that, not the wall time, says whether one core keeps up.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "HeavyFrame.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "play/PlayState.h"
#include "play/PlayView.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/ArchiveFS.h"
#include "util/Settings.h"

namespace {

int tileIndexOf(RTileSet *tileset, const char *tag)
{
    for (int i = 0; i < tileset->tileCount(); ++i)
        if (std::strcmp(tileset->tiles[i]->tag, tag) == 0) return i + 1;
    return 0;
}

// Every cell painted: walls and rubber in a checkerboard with one-way rows,
// 100 boosters of all four directions, 30 stars, the three portal pairs.
void paintFullLevel(TileMap *map, RTileSet *tileset)
{
    const char *oneWays[4] = {"oneway_down", "oneway_left", "oneway_up", "oneway_right"};
    const char *boosters[4] = {"boost_up", "boost_right", "boost_down", "boost_left"};
    const int wall = tileIndexOf(tileset, "wall"), rubber = tileIndexOf(tileset, "rubber");
    for (int c = 0; c < 50; ++c)
        for (int r = 0; r < 50; ++r)
            map->setCell(c, r, r % 7 == 3 ? tileIndexOf(tileset, oneWays[c % 4]) : ((c + r) % 2 ? wall : rubber));
    for (int i = 0; i < 100; ++i)
        map->setCell(1 + (i * 13) % 48, 1 + (i * 29) % 48, tileIndexOf(tileset, boosters[i % 4]));
    for (int i = 0; i < 30; ++i) map->setCell(2 + (i * 7) % 46, 2 + (i * 3) % 46, kStarIndex);
    for (int p = 0; p < 6; ++p) map->setCell(5 + 7 * p, 45, kPortal1aIndex + p);
    map->setCell(3, 3, kStartIndex);
}

// The window, the shipped data and the heavy level; null when there is no
// display or no data.
PlayState *heavyPlay()
{
    static PlayState *state = nullptr;
    static bool tried = false;
    if (tried) return state;
    tried = true;
    setenv("LP_NUM_THREADS", "1", 0);
    setInt(settings(), "vid", "fullscreen", 0);
    setInt(settings(), "vid", "screenX", 800);
    setInt(settings(), "vid", "screenY", 480);
    bool mounted = ArchiveFS::mount("quillo-data-1.pk7");
    ArchiveFS::mount("quillo-data-2.pk7");
    ArchiveFS::mount("quillo-arm-patch-2.pk7");
    if (!mounted || !initDisplay()) return nullptr;
    setManagedLoop(false);
    SDL_GLES_SetSwapInterval(0);
    setResizeBehaviour(currentViewport(), kResizeFit);
    loadDefaultResources();
    RTileSet *tileset = new RTileSet(nullptr, "media/tileset.xml");
    queueTileAtlas(tileset);
    loadPendingResources();
    assignTileTextures();
    if (!initSpecialTiles(tileset)) return nullptr;
    setCurrentTileSet(tileset);
    initGameData();
    Level *level = createLevel(0);
    level->title = "Benchmark Hall";
    level->author = "bench";
    paintFullLevel(level->map, tileset);
    setCurrentLevel(level);
    setPlayTestFlag(true);
    initStateManager();
    state = new PlayState();
    registerState(state);
    state->requestResources();
    loadPendingResources();
    state->initialiseOnce();
    state->enter();
    makeHeavyFrame(*state);
    return state;
}

// With PLAYVIEW_SHOT=PREFIX set, the frame is also saved as PREFIX-WxH.ppm
// (first row on top) to compare the look before and after a change.
void saveShot(int width, int height)
{
    const char *prefix = std::getenv("PLAYVIEW_SHOT");
    if (!prefix) return;
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const std::string path = std::string(prefix) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) std::fwrite(&rgba[((size_t)y * width + x) * 4], 1, 3, file);
    std::fclose(file);
}

void BM_PlayFrameThroughGL(benchmark::State &bench)
{
    PlayState *state = heavyPlay();
    if (!state) {
        bench.SkipWithError("no X display or no game data in the working folder");
        return;
    }
    const int width = (int)bench.range(0), height = (int)bench.range(1);
    if ((windowWidth() != width || windowHeight() != height) && !resizeVideo(width, height)) {
        bench.SkipWithError("the window size was refused");
        return;
    }
    auto frame = [state] {
        beginFrame();
        drawPlayScreen(*state);
        endFrame();
        glFinish();
    };
    beginFrame();
    drawPlayScreen(*state);
    endFrameWithoutSwap();
    saveShot(width, height);
    for (auto _ : bench) frame();
    const FrameStats stats = lastFrameStats();
    bench.counters["batches"] = stats.batches;
    bench.counters["draw_calls"] = stats.drawCalls;
    bench.counters["fps"] = benchmark::Counter((double)bench.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayFrameThroughGL)
    ->Args({800, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Remaking the scaled copy of the tile atlas, as a frame does when the
// tiles' size in pixels changes (the camera zooms): sizes alternate between
// two far enough apart that every iteration scales and uploads the whole copy.
void BM_ScaledTileCopy(benchmark::State &bench)
{
    if (!heavyPlay()) {
        bench.SkipWithError("no X display or no game data in the working folder");
        return;
    }
    const int size = (int)bench.range(0);
    int step = 0;
    for (auto _ : bench) {
        const int pixels = size + (step++ & 1) * (size / 16 + 1);
        if (!prepareScaledTiles(pixels, pixels)) {
            bench.SkipWithError("no scaled copy");
            return;
        }
        glFinish();
    }
}
BENCHMARK(BM_ScaledTileCopy)->Arg(36)->Arg(144)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Keeping the copy through a slow zoom as play makes one: the tiles' size
// drifts a pixel every other frame down by a quarter and back, so the next
// copy is made a few pictures a frame while the last one stands in. The
// time is the mean per frame; worst_ms is the dearest frame (process CPU).
void BM_ZoomingTileCopy(benchmark::State &bench)
{
    if (!heavyPlay()) {
        bench.SkipWithError("no X display or no game data in the working folder");
        return;
    }
    const int size = (int)bench.range(0), span = size / 4;
    prepareScaledTiles(size, size);
    int step = 0;
    double worst = 0;
    for (auto _ : bench) {
        const int phase = (step++ / 2) % (2 * span);
        const int pixels = size - (phase < span ? phase : 2 * span - phase);
        const std::clock_t start = std::clock();
        if (!prepareScaledTiles(pixels, pixels)) {
            bench.SkipWithError("no scaled copy");
            return;
        }
        glFinish();
        worst = std::max(worst, (double)(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    }
    bench.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ZoomingTileCopy)->Arg(144)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Cost of the play on a full 50 x 50 level, headless: one logic step of the
// play state (input, the play logic, the view of the frame), one frame of
// the play logic alone, re-simulating a three-minute run, and the drawing
// record of one frame. Every operator new is counted, so a step or a frame
// that allocates shows it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AllocCounter.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "play/PlaySim.h"
#include "play/PlayState.h"
#include "render/Renderer.h"
#include "util/Settings.h"

namespace {

const char *kTiles = "<tileset tileWidth=\"64\" tileHeight=\"64\" orientation=\"rd\">"
                     "<tile id=\"1\" tag=\"finish\" repr=\"F\"/>"
                     "<tile id=\"2\" tag=\"wall\" repr=\"#\" otype=\"1\"/>"
                     "<tile id=\"3\" tag=\"rubber\" repr=\"%\" otype=\"1\" friction=\"0.9\" elasticity=\"0.8\"/>"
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
enum { kFinish = 1, kWall = 2, kRubber = 3, kStart = 4, kBoostUp = 9, kStar = 13, kPortalIn = 14, kPortalOut = 17 };

// A full level: rubber border, wall ledges every fifth row with gaps, a
// booster field, 30 stars, a portal pair and a finish.
void paintLevel(TileMap *map)
{
    for (int c = 0; c < 50; ++c) {
        for (int r = 0; r < 50; ++r) {
            bool border = c == 0 || r == 0 || c == 49 || r == 49;
            bool ledge = r % 5 == 0 && (c + r) % 12 > 3;
            map->setCell(c, r, border ? kRubber : (ledge ? kWall : 0));
        }
    }
    for (int i = 0; i < 30; ++i) map->setCell(2 + (i * 7) % 46, 2 + (i * 3) % 46, kStar);
    for (int c = 10; c < 40; c += 3) map->setCell(c, 47, kBoostUp);
    map->setCell(3, 3, kStart);
    map->setCell(45, 44, kPortalIn);
    map->setCell(5, 6, kPortalOut);
    map->setCell(46, 46, kFinish);
}

struct PlayRig {
    PlayRig()
    {
        setRendererHeadless(true);
        initRenderer();
        tileset = new RTileSet();
        tileset->loadFromText(kTiles, strlen(kTiles), "bench");
        initSpecialTiles(tileset);
        setCurrentTileSet(tileset);
        level = new Level(0);
        paintLevel(level->map);
        setCurrentLevel(level);
        setPlayTestFlag(true);
        setInt(params(), "cheat", "crimsun", 1);  // keeps the ball colour and feats live
        state = new PlayState();
        state->initialiseOnce();
        state->enter();
    }
    // Keeps the ball busy: a flick whenever the charge is full. Long runs
    // pass the 15-minute limit, which resets and pauses the level: play on.
    void step()
    {
        if (state->paused) state->resume();
        if (state->controls.jumpCharge >= 1.0f) state->sim.flick(150, -180);
        state->update();
    }
    RTileSet *tileset;
    Level *level;
    PlayState *state;
};

PlayRig &rig()
{
    static PlayRig *instance = new PlayRig();
    return *instance;
}

void BM_PlayLogicStep(benchmark::State &bench)
{
    PlayRig &r = rig();
    for (int i = 0; i < 600; ++i) r.step();  // warm up: stars, recorder ring filled
    long before = allocationCount();
    for (auto _ : bench) r.step();
    bench.counters["allocs_per_step"] = (double)(allocationCount() - before) / (double)bench.iterations();
    bench.counters["stars_taken"] = r.state->stars.collected;
    bench.counters["rewinding"] = r.state->rewindMode != 0;
}
BENCHMARK(BM_PlayLogicStep);

// The input of frame i of a busy run: steering that changes every second,
// a flick whenever two seconds have passed.
PlayInput busyInput(int i)
{
    PlayInput input = {};
    input.held = (i / 60) % 3 == 0 ? kHeldLeft : ((i / 60) % 3 == 1 ? kHeldRight : 0);
    if (i % 120 == 0) {
        input.pressed = kPressFlick;
        input.flick[0] = (int16_t)((i / 120) % 2 ? 150 : -150);
        input.flick[1] = -180;
    }
    return input;
}

void BM_PlaySimStep(benchmark::State &bench)
{
    PlayRig &r = rig();
    static PlaySim sim;
    PlaySetup setup;
    setup.flags = kReplayCheatCrimSun;
    sim.load(*r.level->map, setup);
    int i = 0;
    for (; i < 600; ++i) sim.step(busyInput(i)), sim.events.clear();
    long before = allocationCount();
    for (auto _ : bench) {
        sim.step(busyInput(i++));
        sim.events.clear();
    }
    bench.counters["allocs_per_step"] = (double)(allocationCount() - before) / (double)bench.iterations();
    bench.counters["stars_taken"] = sim.stars.collected;
}
BENCHMARK(BM_PlaySimStep);

// A three-minute run (10,800 frames) played again from the level's start,
// as a replay check does.
void BM_ResimulateThreeMinutes(benchmark::State &bench)
{
    PlayRig &r = rig();
    static PlaySim sim;
    static PlayGrid grid;
    fillPlayGrid(grid, *r.level->map);
    std::vector<PlayInput> inputs;
    for (int i = 0; i < 10800; ++i) inputs.push_back(busyInput(i));
    long before = allocationCount();
    for (auto _ : bench) {
        sim.load(grid, PlaySetup());
        for (const PlayInput &input : inputs) {
            sim.step(input);
            sim.events.clear();
        }
        benchmark::DoNotOptimize(sim.scoring.score);
    }
    bench.counters["allocs_per_run"] = (double)(allocationCount() - before) / (double)bench.iterations();
    bench.counters["live_frames"] = sim.frameCount;
}
BENCHMARK(BM_ResimulateThreeMinutes)->Unit(benchmark::kMillisecond);

void BM_PlayFrameRecord(benchmark::State &bench)
{
    PlayRig &r = rig();
    for (int i = 0; i < 60; ++i) r.step();
    auto frame = [&r] {
        beginFrame();
        r.state->drawState();
        endFrame();
    };
    frame();
    long before = allocationCount();
    for (auto _ : bench) frame();
    FrameStats stats = lastFrameStats();
    bench.counters["allocs_per_frame"] = (double)(allocationCount() - before) / (double)bench.iterations();
    bench.counters["rops"] = stats.rops;
    bench.counters["batches"] = stats.batches;
    bench.counters["vertices"] = stats.vertices;
}
BENCHMARK(BM_PlayFrameRecord);

}  // namespace

BENCHMARK_MAIN();

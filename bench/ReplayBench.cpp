// Replays of the campaign's solution runs, real play: what checking a run
// costs the server (decode the file, then re-simulate it with the play
// logic through checkRun), what encoding and decoding cost, and how big
// three minutes of such play are as a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ReplayScript.h"
#include "ScriptInput.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"
#include "play/RunCheck.h"

namespace {

const int kCampaignLevels = 30;
const int kThreeMinutes = 3 * 60 * kLogicFrameRate;

struct CampaignRun {
    Level *level;
    std::vector<uint8_t> file;  // the solution's replay file
    int frames;                 // live frames until the finish
};

struct Campaign {
    RTileSet *tileset = nullptr;
    std::vector<CampaignRun> runs;
    Replay threeMinutes;   // the solutions one after another, cut at 3 minutes
    long long frames = 0;  // live frames of all runs
};

// Every campaign level with its solution as a replay file; aborts the bench
// when anything is missing (make build first).
const Campaign &campaign()
{
    static Campaign c;
    if (c.tileset) return c;
    c.tileset = new RTileSet();
    if (!c.tileset->loadFromFile(QUILLO_SOURCE_DIR "/assets/tileset.xml") || !initSpecialTiles(c.tileset)) {
        std::fprintf(stderr, "ReplayBench: no tileset\n");
        std::abort();
    }
    setCurrentTileSet(c.tileset);
    c.threeMinutes.logicVersion = kLogicVersion;
    for (int n = 0; n < kCampaignLevels; ++n) {
        const std::string name = "campaign" + std::to_string(n);
        Level *level = new Level(0);
        ReplayScript script;
        std::vector<PlayInput> inputs;
        std::string error;
        Replay replay;
        RunResult result;
        if (!level->loadLevel((QUILLO_BUILD_DIR "/game/Levels/" + name + ".qlv").c_str()) ||
            !loadReplayScript((QUILLO_SOURCE_DIR "/assets/levels/" + name + ".solution.txt").c_str(), script, error) ||
            !scriptToInputs(script, inputs, error)) {
            std::fprintf(stderr, "ReplayBench: %s: cannot load the level or its solution %s\n", name.c_str(),
                         error.c_str());
            std::abort();
        }
        replay.levelChecksum = playedLevelChecksum(*level);
        replay.logicVersion = kLogicVersion;
        replay.frames = inputs;
        CampaignRun run = {level, {}, 0};
        if (!encodeReplay(replay, run.file) || !checkRun(*level, *c.tileset, replay, kMaxReplayFrames, &result) ||
            !result.finished) {
            std::fprintf(stderr, "ReplayBench: %s: the solution does not finish\n", name.c_str());
            std::abort();
        }
        run.frames = result.frames;
        c.frames += result.frames;
        c.runs.push_back(run);
        std::vector<PlayInput> &three = c.threeMinutes.frames;
        three.insert(three.end(), inputs.begin(), inputs.end());
    }
    while (c.threeMinutes.frames.size() < (size_t)kThreeMinutes) {  // fewer than 3 minutes: play it all again
        std::vector<PlayInput> again = c.threeMinutes.frames;
        c.threeMinutes.frames.insert(c.threeMinutes.frames.end(), again.begin(), again.end());
    }
    c.threeMinutes.frames.resize(kThreeMinutes);
    return c;
}

// The server's check of every campaign run: decode, then re-simulate. The
// rate counts live frames; "3min_runs" is the same rate in 3-minute runs.
// Instructions per checked frame: run this one with
//   valgrind --tool=callgrind --toggle-collect='checkRun*' bench_ReplayBench
//     --benchmark_filter=BM_CheckCampaignRuns --benchmark_min_time=0.01
// and divide the total by the campaign's live frames (28,637) times the
// passes: one for the setup and one per iteration (calls to checkRun / 30).
// 523 at the last count.
void BM_CheckCampaignRuns(benchmark::State &state)
{
    const Campaign &c = campaign();
    for (auto _ : state) {
        for (const CampaignRun &run : c.runs) {
            Replay replay;
            RunResult result;
            if (!decodeReplay(run.file.data(), run.file.size(), replay) ||
                !checkRun(*run.level, *c.tileset, replay, kMaxReplayFrames, &result) || result.frames != run.frames)
                state.SkipWithError("a campaign run checked differently");
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["frames"] = benchmark::Counter((double)c.frames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["3min_runs"] =
        benchmark::Counter((double)c.frames / kThreeMinutes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckCampaignRuns)->Unit(benchmark::kMillisecond);

// The same runs played with the rewind recorder on, as the live screen plays
// them and as a check plays a run that rewinds or leaves the map: what the
// recording adds per frame.
void BM_PlayCampaignRunsRecorded(benchmark::State &state)
{
    const Campaign &c = campaign();
    std::vector<Replay> replays(c.runs.size());
    for (size_t i = 0; i < c.runs.size(); ++i) decodeReplay(c.runs[i].file.data(), c.runs[i].file.size(), replays[i]);
    static PlaySim sim;
    static PlayGrid grid;
    for (auto _ : state) {
        for (size_t i = 0; i < c.runs.size(); ++i) {
            fillLevelGrid(grid, *c.runs[i].level, *c.tileset);
            PlaySetup setup;
            setup.flags = replays[i].flags;
            setup.sensitivity = replays[i].sensitivity;
            sim.load(grid, setup);
            for (size_t f = 0; f < replays[i].frames.size() && !sim.finished; ++f) {
                sim.step(replays[i].frames[f]);
                sim.events.clear();
            }
            if (sim.frameCount != c.runs[i].frames) state.SkipWithError("a campaign run played differently");
        }
    }
    state.counters["frames"] = benchmark::Counter((double)c.frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlayCampaignRunsRecorded)->Unit(benchmark::kMillisecond);

// Three minutes of the campaign's play to a file's bytes; "bytes" is the
// file's size (the target is under 8 KB).
void BM_EncodeThreeMinutes(benchmark::State &state)
{
    const Campaign &c = campaign();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        encodeReplay(c.threeMinutes, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_EncodeThreeMinutes)->Unit(benchmark::kMicrosecond);

void BM_DecodeThreeMinutes(benchmark::State &state)
{
    const Campaign &c = campaign();
    std::vector<uint8_t> bytes;
    encodeReplay(c.threeMinutes, bytes);
    for (auto _ : state) {
        Replay replay;
        if (!decodeReplay(bytes.data(), bytes.size(), replay)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(replay.frames.data());
    }
    state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_DecodeThreeMinutes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

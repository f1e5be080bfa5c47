#include "play/RunKeeper.h"

#include <cstdio>

#include "level/Level.h"
#include "level/TileMap.h"
#include "play/PlaySim.h"
#include "util/ByteStream.h"
#include "util/FileUtil.h"
#include "util/Log.h"

const char kRunsFolder[] = "Runs";

namespace {

Replay gCurrent;
Replay gLast;
RunResult gLastResult;
bool gHasLast = false;
Replay gClear;
bool gHasClear = false;
RunStart gStart = kStartLive;
Replay gStartRun;

// One play logic for every run played again (comparing bests, ghosts):
// its recorder's buffers are made once.
PlaySim &spareSim()
{
    static PlaySim *sim = new PlaySim();
    return *sim;
}

void takeOutcome(const PlaySim &sim, RunResult *result)
{
    result->finished = sim.finished;
    result->frames = sim.frameCount;
    result->elapsedMs = sim.elapsedMs;
    result->stars = sim.stars.collected;
    result->starCount = sim.stars.starCount;
    result->score = sim.scoring.score;
}

}  // namespace

uint32_t levelRunChecksum(Level &level)
{
    // Room for the largest header and the whole map, as the level file has.
    const int64_t needed = 31 + 3 * (kLevelTextMax + 1) + 16 + (int64_t)level.map->getWidth() * level.map->getHeight() + 4;
    ByteStream *stream = createStream(needed > kLevelFileCapacity ? (uint32_t)needed : kLevelFileCapacity);
    uint32_t checksum = 0;
    if (stream && level.writeLevel(stream) && stream->position >= 4) {
        seek(stream, stream->position - 4);
        readU32(stream, &checksum);
    } else {
        logError("Run checksum: the level does not serialise");
    }
    freeStream(stream);
    return checksum;
}

bool runBeats(const RunResult &a, const RunResult &b)
{
    if (a.finished != b.finished) return a.finished;
    if (a.score != b.score) return a.score > b.score;
    return a.frames < b.frames;
}

bool replayOnGrid(const PlayGrid &grid, const Replay &replay, RunResult *result, float *track, int trackFrames)
{
    *result = RunResult();
    if (replay.logicVersion != kLogicVersion || replay.frames.empty()) return false;
    PlaySim &sim = spareSim();
    PlaySetup setup;
    setup.flags = replay.flags;
    setup.sensitivity = replay.sensitivity;
    sim.load(grid, setup);
    if (track && trackFrames > 0) {
        track[0] = sim.ball.x;
        track[1] = sim.ball.y;
    }
    for (const PlayInput &input : replay.frames) {
        sim.step(input);
        sim.events.clear();
        if (track && sim.frame == kFrameLive && sim.frameCount < trackFrames) {
            track[2 * sim.frameCount] = sim.ball.x;
            track[2 * sim.frameCount + 1] = sim.ball.y;
        }
        if (sim.finished) break;
    }
    takeOutcome(sim, result);
    return true;
}

void beginRun(uint32_t levelChecksum, const PlaySetup &setup)
{
    gCurrent.levelChecksum = levelChecksum;
    gCurrent.logicVersion = kLogicVersion;
    gCurrent.frameRate = kLogicFrameRate;
    gCurrent.flags = setup.flags;
    gCurrent.sensitivity = setup.sensitivity;
    gCurrent.frames.clear();
    gCurrent.frames.reserve(kLogicFrameRate * 60 * 3);
}

void recordRunFrame(const PlayInput &input)
{
    if ((int)gCurrent.frames.size() < kMaxReplayFrames) gCurrent.frames.push_back(input);
}

const Replay &currentRun() { return gCurrent; }

void keepLastRun(const RunResult &result)
{
    gLast = gCurrent;
    gLastResult = result;
    gHasLast = true;
}

const Replay *lastRun() { return gHasLast ? &gLast : nullptr; }

const RunResult &lastRunResult() { return gLastResult; }

void keepClearRun()
{
    gClear = gCurrent;
    gHasClear = true;
}

const Replay *lastClearRun() { return gHasClear ? &gClear : nullptr; }

void forgetClearRun() { gHasClear = false; }

void requestRunStart(RunStart kind, const Replay *run)
{
    gStart = kind;
    if (run) gStartRun = *run;
}

RunStart takeRunStart(Replay &run)
{
    const RunStart kind = gStart;
    gStart = kStartLive;
    if (kind == kStartWatch || kind == kStartGhost) run = gStartRun;
    return kind;
}

void bestRunPath(uint32_t levelChecksum, char *path, int size)
{
    std::snprintf(path, size, "%s/%08x.qrp", kRunsFolder, (unsigned)levelChecksum);
}

bool loadBestRun(uint32_t levelChecksum, Replay &run)
{
    char path[64];
    bestRunPath(levelChecksum, path, sizeof path);
    FILE *file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return loadReplay(path, run);
}

bool saveBestRun(const PlayGrid &grid, const Replay &run, const RunResult &result)
{
    Replay saved;
    RunResult savedResult;
    if (loadBestRun(run.levelChecksum, saved) && replayOnGrid(grid, saved, &savedResult) &&
        !runBeats(result, savedResult))
        return false;
    char path[64];
    bestRunPath(run.levelChecksum, path, sizeof path);
    if (!makeDirectory(kRunsFolder) || !saveReplay(path, run)) {
        logError("Best run not saved: %s", path);
        return false;
    }
    return true;
}

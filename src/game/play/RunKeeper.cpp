/*
 * Holds the player's runs in process-wide state. beginRun starts recording the current run with
 * the logic's version and frame rate, recordRunFrame appends inputs, and keepLastRun and
 * keepClearRun copy the current run into their own slots. requestRunStart leaves a one-shot start
 * request, with a run to watch or race, that takeRunStart consumes. Best runs are stored as files
 * in the Runs folder, named by level checksum. saveBestRun replaces a stored run only when the new
 * result beats the stored run re-checked on the level.
 */
#include "play/RunKeeper.h"

#include <cstdio>

#include "play/PlaySim.h"
#include "util/FileUtil.h"
#include "util/Log.h"

const char kRunsFolder[] = "Runs";

namespace {

Replay gCurrent;
bool gKeepable = true;
Replay gLast;
RunResult gLastResult;
bool gHasLast = false;
Replay gClear;
bool gHasClear = false;
RunStart gStart = kStartLive;
Replay gStartRun;

}  // namespace

// Ranks a finished run above an unfinished one, then the higher score, then fewer frames. Equal
// results return false.
bool runBeats(const RunResult &a, const RunResult &b)
{
    if (a.finished != b.finished) return a.finished;
    if (a.score != b.score) return a.score > b.score;
    return a.frames < b.frames;
}

void beginRun(uint32_t levelChecksum, const PlaySetup &setup)
{
    gCurrent.levelChecksum = levelChecksum;
    gCurrent.logicVersion = kLogicVersion;
    gCurrent.frameRate = kLogicFrameRate;
    gCurrent.flags = setup.flags;
    gCurrent.sensitivity = setup.sensitivity;
    gCurrent.frames.clear();
    gKeepable = true;
    // Reserves three minutes of frames: 60 * 60 * 3 = 10800 at 60 frames per second.
    gCurrent.frames.reserve(kLogicFrameRate * 60 * 3);
}

void recordRunFrame(const PlayInput &input)
{
    // Frames past kMaxReplayFrames are dropped, which keeps the run within the length encodeReplay
    // accepts.
    if ((int)gCurrent.frames.size() < kMaxReplayFrames) gCurrent.frames.push_back(input);
}

const Replay &currentRun() { return gCurrent; }

void markRunUnkeepable() { gKeepable = false; }

bool runKeepable() { return gKeepable; }

void keepLastRun(const RunResult &result)
{
    gLast = gCurrent;
    gLastResult = result;
    gHasLast = true;
}

const Replay *lastRun() { return gHasLast ? &gLast : nullptr; }

const RunResult &lastRunResult() { return gLastResult; }

void forgetLastRun() { gHasLast = false; }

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

// The request is consumed and reset to a live start. `run` is written only for the watch,
// board-watch and ghost kinds, and is left as it was for any other kind.
RunStart takeRunStart(Replay &run)
{
    const RunStart kind = gStart;
    gStart = kStartLive;
    if (kind == kStartWatch || kind == kStartWatchBoard || kind == kStartGhost) run = gStartRun;
    return kind;
}

void bestRunPath(uint32_t levelChecksum, char *path, int size)
{
    // For example, checksum 0x1a2b gives "Runs/00001a2b.qrp".
    std::snprintf(path, size, "%s/%08x.qrp", kRunsFolder, (unsigned)levelChecksum);
}

bool loadBestRun(uint32_t levelChecksum, Replay &run)
{
    char path[64];
    bestRunPath(levelChecksum, path, sizeof path);
    // A missing file returns false before loadReplay is tried.
    FILE *file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return loadReplay(path, run);
}

bool saveBestRun(const Level &level, const RTileSet &tileset, const Replay &run, const RunResult &result)
{
    Replay saved;
    RunResult savedResult;
    // If the stored run cannot be loaded or fails its check, the new run is saved. On equal
    // results, the stored run stays.
    if (loadBestRun(run.levelChecksum, saved) && checkRun(level, tileset, saved, kMaxReplayFrames, &savedResult) &&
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

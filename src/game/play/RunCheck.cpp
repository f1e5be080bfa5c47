#include "play/RunCheck.h"

#include <memory>
#include <vector>

#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/TileMap.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"
#include "util/ByteStream.h"
#include "util/Log.h"

uint32_t playedLevelChecksum(const Level &level)
{
    // What the play reads of a level is its size and its cells: texts, ids
    // and the marks a finish or an upload sets change nothing of it. So a run
    // holds for every copy of the level: the author's, the stored one, a
    // download.
    const TileMap *map = level.map;
    if (!map) return 0;
    const int width = map->getWidth(), height = map->getHeight();
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + (size_t)width * height);
    for (int value : {width, height})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back((uint8_t)((uint32_t)value >> shift));
    for (int row = 0; row < height; ++row) {
        const uint8_t *cells = map->cellRow(row);
        bytes.insert(bytes.end(), cells, cells + width);
    }
    return (uint32_t)levelChecksum(kLevelChecksumSeed, bytes.data(), (uint32_t)bytes.size());
}

namespace {

// The play state of this thread's checks (checks may run on several threads
// at once: the server). Made once: building one costs as much as a few
// hundred frames of play, and load and reset put every value the outcome
// depends on back to the level's start.
PlaySim &threadSim()
{
    thread_local std::unique_ptr<PlaySim> sim;
    if (!sim) sim.reset(new PlaySim());
    return *sim;
}

// Plays the first `cap` frames of the run from the level's start, or until
// the finish. False when the run stopped for want of the rewind recorder,
// which it was played without.
bool playRun(const Level &level, const RTileSet &tileset, const Replay &replay, int cap, bool recording,
             RunResult *result)
{
    PlaySim &sim = threadSim();
    sim.events.clear();
    fillLevelGrid(sim.grid, level, tileset);
    PlaySetup setup;
    setup.flags = replay.flags;
    setup.sensitivity = replay.sensitivity;
    sim.recording = recording;
    sim.drawn = false;
    sim.setSetup(setup);
    sim.reset();
    for (int i = 0; i < cap && !sim.finished; ++i) {
        sim.step(replay.frames[(size_t)i]);
        sim.events.clear();
        if (sim.recordingMissed) return false;
    }
    result->finished = sim.finished;
    result->frames = sim.frameCount;
    result->elapsedMs = sim.elapsedMs;
    result->stars = sim.stars.collected;
    result->starCount = sim.stars.starCount;
    result->score = sim.scoring.score;
    return true;
}

}  // namespace

bool checkRun(const Level &level, const RTileSet &tileset, const Replay &replay, int frameCap, RunResult *result)
{
    if (!result || !level.map) return false;
    *result = RunResult();
    if (replay.levelChecksum != playedLevelChecksum(level)) {
        logError("Run refused: made on another level");
        return false;
    }
    if (replay.logicVersion != kLogicVersion || replay.frameRate != kLogicFrameRate) {
        logError("Run refused: logic version %d at %d frames per second", replay.logicVersion, replay.frameRate);
        return false;
    }
    if (replay.frames.empty() || replay.frames.size() > (size_t)kMaxReplayFrames) {
        logError("Run refused: %d frames", (int)replay.frames.size());
        return false;
    }
    const int cap = frameCap < (int)replay.frames.size() ? frameCap : (int)replay.frames.size();
    // Most runs never rewind nor leave the map, and only those read the
    // rewind recorder: first without it, and again from the start with it
    // when the run turns out to need it.
    if (!playRun(level, tileset, replay, cap, false, result)) playRun(level, tileset, replay, cap, true, result);
    return true;
}

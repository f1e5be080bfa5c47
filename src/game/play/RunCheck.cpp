#include "play/RunCheck.h"

#include <memory>

#include "level/Level.h"
#include "level/RTileSet.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"
#include "util/ByteStream.h"
#include "util/Log.h"

uint32_t playedLevelChecksum(const Level &level)
{
    // The marks a finish or an upload sets change nothing of the play.
    Level &writable = const_cast<Level &>(level);
    const int beaten = level.beaten, uploaded = level.uploaded;
    writable.beaten = writable.uploaded = 0;
    const int64_t needed = 31 + 3 * (kLevelTextMax + 1) + 8 + 8 +
                           (int64_t)level.map->getWidth() * level.map->getHeight() + 4;
    ByteStream *stream = createStream((uint32_t)needed);
    uint32_t checksum = 0;
    if (stream && writable.writeLevel(stream) && stream->position >= 4)
        checksum = (uint32_t)levelChecksum(kLevelChecksumSeed, stream->data, stream->position - 4);
    freeStream(stream);
    writable.beaten = beaten;
    writable.uploaded = uploaded;
    return checksum;
}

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
    // Checks may run on several threads at once (the server): each its own.
    std::unique_ptr<PlaySim> owned(new PlaySim());
    PlaySim &sim = *owned;
    std::unique_ptr<PlayGrid> grid(new PlayGrid());
    fillLevelGrid(*grid, level, tileset);
    PlaySetup setup;
    setup.flags = replay.flags;
    setup.sensitivity = replay.sensitivity;
    sim.load(*grid, setup);
    const int cap = frameCap < (int)replay.frames.size() ? frameCap : (int)replay.frames.size();
    for (int i = 0; i < cap && !sim.finished; ++i) {
        sim.step(replay.frames[(size_t)i]);
        sim.events.clear();
    }
    result->finished = sim.finished;
    result->frames = sim.frameCount;
    result->elapsedMs = sim.elapsedMs;
    result->stars = sim.stars.collected;
    result->starCount = sim.stars.starCount;
    result->score = sim.scoring.score;
    return true;
}

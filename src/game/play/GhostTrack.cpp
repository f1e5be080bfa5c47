#include "play/GhostTrack.h"

#include "play/PlaySim.h"

namespace {

// The ghost's play logic: its recorder's buffers are made once.
PlaySim &ghostSim()
{
    static PlaySim *sim = new PlaySim();
    return *sim;
}

}  // namespace

bool GhostTrack::build(const Level &level, const RTileSet &tileset, const Replay &run)
{
    clear();
    // The same checks as any run played again: the level, the logic version, the length.
    if (!checkRun(level, tileset, run, kMaxReplayFrames, &outcome) || !outcome.finished) {
        clear();
        return false;
    }
    static PlayGrid grid;
    fillLevelGrid(grid, level, tileset);
    PlaySim &sim = ghostSim();
    PlaySetup setup;
    setup.flags = run.flags;
    setup.sensitivity = run.sensitivity;
    sim.load(grid, setup);
    // A rewound stretch is overwritten by the frames lived after it.
    points.assign(2 * ((size_t)outcome.frames + 1), 0.0f);
    points[0] = sim.ball.x;
    points[1] = sim.ball.y;
    for (size_t i = 0; i < run.frames.size() && !sim.finished; ++i) {
        sim.step(run.frames[i]);
        sim.events.clear();
        if (sim.frame == kFrameLive && sim.frameCount <= outcome.frames) {
            points[2 * (size_t)sim.frameCount] = sim.ball.x;
            points[2 * (size_t)sim.frameCount + 1] = sim.ball.y;
        }
    }
    return true;
}

void GhostTrack::clear()
{
    points.clear();
    outcome = RunResult();
}

void GhostTrack::position(int frame, float *x, float *y) const
{
    if (points.empty()) {
        *x = *y = 0;
        return;
    }
    const int last = (int)points.size() / 2 - 1;
    const int at = frame < 0 ? 0 : frame > last ? last : frame;
    *x = points[2 * at];
    *y = points[2 * at + 1];
}

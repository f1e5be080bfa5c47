#include "play/GhostTrack.h"

#include "play/RunKeeper.h"

bool GhostTrack::build(const PlayGrid &grid, const Replay &run)
{
    clear();
    // Live frames never outnumber the run's frames.
    const int frames = (int)run.frames.size() + 1;
    points.assign(2 * (size_t)frames, 0.0f);
    if (!replayOnGrid(grid, run, &outcome, points.data(), frames) || !outcome.finished) {
        clear();
        return false;
    }
    points.resize(2 * ((size_t)outcome.frames + 1));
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

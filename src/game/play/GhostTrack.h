// GhostTrack: where the ball of a kept run was at each frame of the play
// clock, worked out once when a race starts by playing the run again. The
// live screen draws the ghost at the live play's frame count, so the ghost
// stays right through the player's rewinds.
#pragma once

#include <cstdint>
#include <vector>

#include "play/RunCheck.h"

class Level;
class RTileSet;
struct Replay;

class GhostTrack {
public:
    // Plays `run` on `level` and keeps its track; false (and empty) when the
    // run is not one of this level or does not finish it.
    bool build(const Level &level, const RTileSet &tileset, const Replay &run);
    void clear();
    bool empty() const { return points.empty(); }
    // The ghost's centre at live frame `frame`: its start before it, its
    // finish after its last frame.
    void position(int frame, float *x, float *y) const;
    // The run's outcome (frames and time to the finish).
    const RunResult &result() const { return outcome; }

private:
    std::vector<float> points;  // x, y per frame 0 .. outcome.frames
    RunResult outcome;
};

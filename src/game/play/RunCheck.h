// Re-running a replay on a level with the play logic alone (no window, no
// sound): what the server trusts a clear by, and what the replay tool and
// the game's own check report.
#pragma once

#include <cstdint>

class Level;
class RTileSet;
struct Replay;

struct RunResult {
    bool finished = false;  // the ball reached the finish with every star
    int frames = 0;         // live frames until the finish (or until the replay ended)
    int elapsedMs = 0;      // the play clock at that frame
    int stars = 0;          // stars collected
    int starCount = 0;      // stars in the level
    int score = 0;          // the score the play reports
};

// The checksum a replay of `level` carries: levelChecksum() of the level's
// file as it is written now with the `beaten` and `uploaded` marks at 0
// (the marks a finish or an upload sets, which change nothing of the play).
uint32_t playedLevelChecksum(const Level &level);

// Plays `replay` on `level` (tiles from `tileset`) for at most `frameCap`
// logic frames. False, with nothing re-simulated, when the replay does not
// belong to the level (checksum) or to this logic version, or its frame rate
// or length is out of range; true otherwise, with the outcome in `result`.
bool checkRun(const Level &level, const RTileSet &tileset, const Replay &replay, int frameCap, RunResult *result);

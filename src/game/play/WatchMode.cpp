/*
 * Holds a copy of the run and a cursor into its frames. next hands the frames out one at a time.
 * stepsThisFrame turns the chosen speed into whole logic frames by carrying leftover quarter
 * frames. The cursor's copy `mark` is a recorder channel, so a rewind restores it.
 */
#include "play/WatchMode.h"

#include "play/PlaySim.h"

namespace {

// Quarter frames per screen frame, and the caption, of each speed.
const int kSpeedQuarters[kWatchSpeedCount] = {1, 2, 4, 8, 16};
const char *const kSpeedTexts[kWatchSpeedCount] = {"0.25x", "0.5x", "1x", "2x", "4x"};

}  // namespace

WatchMode::WatchMode() : tape(), watching(false), at(0), mark(0), pace(kWatchNormal), quarters(0) {}

void WatchMode::start(const Replay &run)
{
    tape = run;
    watching = true;
    at = mark = 0;
    pace = kWatchNormal;
    quarters = 0;
}

void WatchMode::stop()
{
    watching = false;
    at = 0;
}

void WatchMode::restart()
{
    at = mark = 0;
    quarters = 0;
}

void WatchMode::attach(PlaySim &sim) { sim.recorder.addIntChannel(&mark); }

bool WatchMode::next(PlayInput &input)
{
    if (atEnd()) return false;
    input = tape.frames[at++];
    // `mark` is set after the cursor moves, so the recorder keeps the index of the input that
    // follows this frame.
    mark = at;
    return true;
}

int WatchMode::stepsThisFrame()
{
    quarters += kSpeedQuarters[pace];
    // At 0.25x, one quarter is added per screen frame, so the steps go 0, 0, 0, 1: one logic frame
    // every four screen frames. At 4x, 16 quarters give 4 steps and nothing is carried.
    const int steps = quarters / 4;
    quarters -= steps * 4;
    return steps;
}

void WatchMode::faster()
{
    if (pace + 1 < kWatchSpeedCount) pace = (WatchSpeed)(pace + 1);
}

void WatchMode::slower()
{
    if (pace > 0) pace = (WatchSpeed)(pace - 1);
}

const char *WatchMode::speedText() const { return kSpeedTexts[pace]; }

// Frame pacing: the cap, the frame delta and the frames-per-second count.
#include "platform/FrameLimiter.h"

#include <SDL/SDL.h>

#include <cmath>

static uint32_t sdlTicks() { return SDL_GetTicks(); }
static void sdlDelay(uint32_t ms) { SDL_Delay(ms); }

// Timing shared by the limiter and the per-second count.
struct FrameTiming {
    FrameLimiter limiter;   // valid when hasLimiter
    bool hasLimiter;        // initFrameLimiter ran
    bool capEnabled;        // sleep to hold the target rate
    uint32_t previousNow;   // tick of the previous limitFrame
    uint32_t frameDeltaMs;  // time between the last two frames
    int fps;                // frames counted in the last full second
    uint32_t windowStart;   // start of the per-second window
    uint32_t windowFrames;  // frames in the running window
    TickFn ticks;           // clock in ms
    DelayFn delay;          // sleep in ms
};

static FrameTiming timing = {{}, false, true, 0, 0, 0, 0, 0, sdlTicks, sdlDelay};

void setFrameClock(TickFn ticks, DelayFn delay)
{
    timing.ticks = ticks ? ticks : sdlTicks;
    timing.delay = delay ? delay : sdlDelay;
}

void resetFrameTiming()
{
    uint32_t now = timing.ticks();
    timing.previousNow = now;
    timing.frameDeltaMs = 0;
    timing.fps = 0;
    timing.windowStart = now;
    timing.windowFrames = 0;
}

void initFrameLimiter(double fps)
{
    timing.capEnabled = true;
    FrameLimiter &l = timing.limiter;
    if (fps < 1.0) {
        l.targetFps = 60.0;
        l.msPerFrame = 1000.0 / 60.0;
    } else {
        l.targetFps = fps;
        l.msPerFrame = 1000.0 / fps;
    }
    l.startTick = timing.ticks();
    l.lastTick = l.startTick;
    l.frames = 0;
    l.wait = 0.0;
    timing.hasLimiter = true;
}

// Counts the frame into the per-second window; a window that ended more
// than one second ago means no frames were drawn for a while: fps 0.
static void countFrame(uint32_t now)
{
    if (now - timing.windowStart > 1000) {
        int steps = 0;
        while (now - timing.windowStart > 1000) {
            timing.windowStart += 1000;
            ++steps;
        }
        timing.fps = steps == 1 ? (int)timing.windowFrames : 0;
        timing.windowFrames = 0;
    }
    ++timing.windowFrames;
}

void limitFrame()
{
    uint32_t now = timing.ticks();
    timing.frameDeltaMs = now - timing.previousNow;
    timing.previousNow = now;
    countFrame(now);
    if (!timing.hasLimiter || !timing.capEnabled) return;
    FrameLimiter &l = timing.limiter;
    l.frames += 1;
    now = timing.ticks();
    l.lastTick = now;
    l.wait = (double)l.startTick + l.frames * l.msPerFrame - (double)now;
    if (l.wait > 0.0)
        timing.delay((uint32_t)l.wait);
    else
        l.startTick += (uint32_t)(-l.wait);
}

void setFrameCapEnabled(bool enabled) { timing.capEnabled = enabled; }
bool frameCapEnabled() { return timing.capEnabled; }
uint32_t frameDeltaMs() { return timing.frameDeltaMs; }
int fps() { return timing.fps; }
const FrameLimiter *frameLimiter() { return timing.hasLimiter ? &timing.limiter : nullptr; }

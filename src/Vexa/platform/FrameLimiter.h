// Frame pacing: caps the displayed frames at a target rate by sleeping,
// measures the time between frames and counts frames per second.
#pragma once

#include <cstdint>

// The cap's schedule. A late frame moves the schedule forward instead of
// being made up by later, shorter frames.
struct FrameLimiter {
    double msPerFrame;   // 1000 / targetFps
    double targetFps;    // frames per second aimed at
    double wait;         // last computed wait in ms (may be negative)
    uint32_t startTick;  // schedule origin, ms
    uint32_t lastTick;   // tick of the last limited frame
    uint32_t frames;     // frames since startTick
};

// (Re)creates the limiter for a rate and switches the cap on. Rates below 1
// give 60 frames per second.
void initFrameLimiter(double fps);
// Once per displayed frame, after the buffer swap: frame delta, the
// per-second count, then the capped wait.
void limitFrame();
// Starts the per-second window and clears the counters (input set-up).
void resetFrameTiming();

void setFrameCapEnabled(bool enabled);
bool frameCapEnabled();
uint32_t frameDeltaMs();
int fps();                           // frames counted in the last full second
const FrameLimiter *frameLimiter();  // null before initFrameLimiter

// The clock and the sleep the limiter uses (SDL_GetTicks / SDL_Delay by
// default); tests install their own to check the arithmetic. Null restores.
typedef uint32_t (*TickFn)();
typedef void (*DelayFn)(uint32_t ms);
void setFrameClock(TickFn ticks, DelayFn delay);

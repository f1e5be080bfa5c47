// The main loop: advances animations and logic in fixed steps of 1/60 s,
// draws the current state once per displayed frame and paces the frames.
// A displayed frame runs `stepsPerFrame` logic steps, so a lower frame rate
// means more steps per frame rather than a slower game.
//
// The loop can be stepped one iteration at a time (tests, replay runners).
#pragma once

// Developer switches of section `vid`, read once when the loop starts.
struct LoopSwitches {
    bool showFps;        // `showfps`: draw the frames-per-second counter
    bool uncapped;       // `uncapped`: no frame cap
    bool pauseKey;       // `ppause`: 'p' pauses and resumes logic
    bool textureReload;  // `texReload`: 'r' reloads all textures
    bool transitions;    // `transitions`: slides between states (default on)
    bool joyGauges;      // `joyGauges`: gauges of device 0's three axes
};

// Reads the switches from the settings store and applies them to the state
// manager and the frame limiter. Text that is not a decimal integer counts
// as the key's default.
void readLoopSwitches();
const LoopSwitches &loopSwitches();

// Runs until the program is to end (start, iterations, end).
void runMainLoop();
// The preparation before the first iteration: clear colour, one empty frame,
// the switches, every state's event count set to 0.
void startMainLoop();
// One iteration. Returns false once `running` is cleared (nothing done then).
bool runLoopIteration();
// One displayed frame around the renderer's beginFrame and endFrame: once
// video runs the loop (managedLoop), input is read before the frame starts
// and the frame is paced after the swap.
void beginDisplayFrame();
void endDisplayFrame();
// What happens when the loop ends: leave(0) on the current state,
// releaseResources() on every state, the missing-tag log written out.
void finishMainLoop();

// Logic steps per displayed frame (1..4; other values are clamped).
void setStepsPerFrame(int steps);
int stepsPerFrame();
// Steps per frame for a `frameskip` value: 1..4, with 0 or below giving 1.
int stepsForFrameskip(int frameskip);

// How long a suspended iteration sleeps (500 ms; tests shorten it).
void setSuspendSleepMs(unsigned ms);

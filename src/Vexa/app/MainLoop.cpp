// The main loop: fixed logic steps, one drawn frame per iteration, pacing.
#include "app/MainLoop.h"

#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>

#include "app/StateManager.h"
#include "platform/AnimSlot.h"
#include "platform/FrameLimiter.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "platform/Video.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"
#include "util/Settings.h"

namespace {

// Read by every step loop in runLoopIteration. Only setStepsPerFrame writes it, and it always goes
// through stepsForFrameskip, so the value stays in 1..4.
int steps = 1;  // logic steps per displayed frame, 1..4
// The values follow the field order of LoopSwitches, so only transitions starts on.
// readLoopSwitches overwrites all six before the first iteration.
LoopSwitches switches = {false, false, false, false, true, false};
unsigned suspendSleepMs = 500;  // sleep of a suspended iteration

// Any stored integer above zero turns the switch on, so 0 and negative values read as off. The
// fallback goes to getInt as the default value.
bool readSwitch(const char *key, int fallback) { return getInt(settings(), "vid", key, fallback) > 0; }

// Bars for the first input device's three axes (a developer aid).
void drawJoyGauges()
{
    static const Colour white = {1.0f, 1.0f, 1.0f};
    static const Colour cyan = {0.0f, 1.0f, 1.0f};
    static const float rows[3] = {460.0f, 420.0f, 380.0f};
    setBlendMode(Additive);
    InputDevice &d = device(0);
    for (int i = 0; i < 3; ++i) {
        float y = rows[i];
        float a = d.axes[i];
        drawQuad(nullptr, 300.0f, y, 200.0f, 5.0f, &white, 0.2f);
        // A thin white tick marks the track's centre at 397 + 6/2 = 400.
        drawQuad(nullptr, 397.0f, y - 10.0f, 6.0f, 25.0f, &white, 0.2f);
        // The marker's centre is 400 + a * 100. With a = 1 it sits at 500 and with a = -1 at 300,
        // the two ends of the 200-wide track that starts at x 300.
        drawQuad(nullptr, 400.0f + a * 100.0f - 10.0f, y - 10.0f, 20.0f, 25.0f, &cyan, 0.3f);
    }
}

void drawFpsCounter()
{
    static const Colour black = {0.0f, 0.0f, 0.0f};
    char text[16];
    snprintf(text, sizeof(text), "%d", fps());
    setBlendMode(Opaque);
    // An opaque black square sits behind the number so it stays readable over any scene.
    drawQuad(nullptr, 0.0f, 0.0f, 50.0f, 50.0f, &black, 1.0f);
    setBlendMode(Alpha);
    drawText(defaultFont(), text, 5.0f, 5.0f, 50.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

// The current state under the slide offset, its GUI and overlay, then the
// developer overlays.
void drawFrame(GameState *state)
{
    float ox = slideOffsetX();
    float oy = slideOffsetY();
    int w = logicalWidth();
    int h = logicalHeight();
    // The transform and the scissor both take the slide offset, so the state draws shifted and
    // clipped to its own moving rectangle.
    pushTransform(ox, oy, 1.0f, 0.0f);
    // The scissor follows the sliding screen.
    pushScissor((int)truncf(ox), (int)truncf(oy), w + 1, h + 1);
    state->drawState();
    if (switches.joyGauges) drawJoyGauges();
    // These are popped in pairs before the FPS counter, which therefore stays fixed in the corner
    // during a slide.
    popTransform();
    popScissor();
    if (switches.showFps) drawFpsCounter();
}

}  // namespace

int stepsForFrameskip(int frameskip)
{
    // Examples: 0 and -3 give 1, 3 gives 3, and 7 gives 4.
    if (frameskip < 1) return 1;
    return frameskip > 4 ? 4 : frameskip;
}

void setStepsPerFrame(int n) { steps = stepsForFrameskip(n); }
int stepsPerFrame() { return steps; }
void setSuspendSleepMs(unsigned ms) { suspendSleepMs = ms; }

void readLoopSwitches()
{
    switches.showFps = readSwitch("showfps", 0);
    switches.uncapped = readSwitch("uncapped", 0);
    switches.pauseKey = readSwitch("ppause", 0);
    switches.textureReload = readSwitch("texReload", 0);
    switches.transitions = readSwitch("transitions", 1);
    switches.joyGauges = readSwitch("joyGauges", 0);
    // This only ever turns the cap off. A zero switch leaves the limiter as it was.
    if (switches.uncapped) setFrameCapEnabled(false);
    setPauseKeyEnabled(switches.pauseKey);
    setTextureReloadKeyEnabled(switches.textureReload);
    setTransitionsEnabled(switches.transitions);
}

const LoopSwitches &loopSwitches() { return switches; }

void startMainLoop()
{
    setClearColour(currentViewport(), 0.0f, 0.0f, 0.0f);
    // One empty frame shows the black clear colour before any state draws.
    beginDisplayFrame();
    endDisplayFrame();
    readLoopSwitches();
    // This must run after every state is registered, so the first deliverEvents finds empty
    // queues.
    for (int i = 0; i < stateCount(); ++i) stateAt(i)->clearEvents();
}

bool runLoopIteration()
{
    // This is checked first, so once running is cleared the iteration does nothing at all.
    if (!isRunning()) return false;
    // While focus is lost, input is still polled so the loop can leave this branch. The thread
    // sleeps instead of stepping or drawing.
    if (isSuspended()) {
        pollInput();
        SDL_Delay(suspendSleepMs);
        return true;
    }
    // Animation slots, the slide slot included, advance once per logic step. With steps = 3, each
    // displayed frame moves them three ticks.
    for (int i = 0; i < steps; ++i) stepSlots(globalAnimPool());
    disableClear(currentViewport());
    for (int i = 0; i < steps; ++i) updateSound();
    // Events are delivered before the null check, so queues drain even before the first switch.
    deliverEvents();
    if (!currentState()) {
        // Nothing to step or draw before the first switch; keep reading
        // input so a quit request still ends the loop.
        pollInput();
        return true;
    }
    // The developer pause stops only state logic. Animations, sound and drawing still run.
    if (!isPaused()) {
        for (int i = 0; i < steps; ++i) currentState()->stepState((float)logicalWidth(), (float)logicalHeight());
    }
    beginDisplayFrame();
    drawFrame(currentState());
    endDisplayFrame();
    return true;
}

void beginDisplayFrame()
{
    // Input is read here only when managedLoop() is true.
    if (managedLoop()) pollInput();
    beginFrame();
}

void endDisplayFrame()
{
    endFrame();
    if (managedLoop()) limitFrame();
}

void finishMainLoop()
{
    // leave(0) passes no slide direction, because kSlideNone is 0.
    if (GameState *state = currentState()) state->leave(0);
    for (int i = 0; i < stateCount(); ++i) stateAt(i)->releaseResources();
    finishLanguageLog();
}

void runMainLoop()
{
    startMainLoop();
    while (runLoopIteration()) {
    }
    finishMainLoop();
}

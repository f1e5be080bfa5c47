// StateManager: registry, switching with slide transitions, event delivery,
// the parameter store, the developer keys and the input entry points.
#include "app/StateManager.h"

#include <SDL/SDL.h>

#include <cstring>

#include "app/MainLoop.h"
#include "gui/GenericElement.h"
#include "gui/GuiSkin.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "platform/Video.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/TextureManager.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"

namespace {

// The one state manager of the process.
struct StateManager {
    // The registry does not own its states: shutdownStateManager clears it without deleting them.
    // Index order is registration order, and stateAt, deliverEvents and every all-states loop
    // follow it.
    NamedTable registry{32};               // name -> GameState*, registration order, not owned
    GameState *current = nullptr;          // the state on screen, null before the first switch
    GameState *previous = nullptr;         // the state before it
    // The manager only stores and returns this value; it never switches to it itself.
    GameState *returnState = nullptr;      // remembered for menus
    // Up events are routed only to the state that took the matching down. A release after a switch
    // therefore never reaches the new screen.
    GameState *pressReceiver = nullptr;    // got the last pointer press
    GameState *keyReceiver = nullptr;      // got the last key press
    // startSlide eases this toward (0, 0). The main loop's drawFrame shifts and clips the whole
    // state by it.
    float offset[2] = {0.0f, 0.0f};        // slide offset x, y of the current state
    // This is taken right after the pool reset in initStateManager. While it runs, inputTarget
    // returns null.
    AnimSlot *transitionSlot = nullptr;    // first slot of the global pool; idle when no slide runs
    bool transitionsEnabled = true;        // `vid` / `transitions`
    bool paused = false;                   // developer pause: no state logic
    bool pauseKeyEnabled = false;          // 'p' toggles `paused`
    bool textureReloadKeyEnabled = false;  // 'r' reloads all textures
    bool suspended = false;                // the application lost focus
    Texture *pointerTexture = nullptr;     // pointer image loaded at start-up
    SettingsStore params;                  // state parameters, never loaded or saved
};

StateManager &manager()
{
    static StateManager instance;
    return instance;
}

// Created on first use (thread-safe static), so posting works before set-up.
SDL_mutex *eventMutex()
{
    // SDL_CreateMutex runs only at the first call. lockEvents and unlockEvents both come through
    // here, so they always share one mutex.
    static SDL_mutex *mutex = SDL_CreateMutex();
    return mutex;
}

// These are thin wrappers with the signatures the input layer expects. shutdownStateManager
// removes these same functions, so they must stay the ones registered.
void keyDownEntry(int key) { stateKeyDown(key); }
void keyUpEntry(int key) { stateKeyUp(key); }
void pointerDownEntry(const PointerEvent &p) { statePointerDown(p); }
void pointerUpEntry(const PointerEvent &p) { statePointerUp(p); }
void pointerMoveEntry(const PointerEvent &p) { statePointerMove(p); }
// The keyboard opener slides the virtual keyboard state in from below.
void openKeyboardState() { switchTo(kStateVKeyb, kSlideFromBelow); }

// The state receives input only when it is current and no slide runs.
GameState *inputTarget()
{
    StateManager &m = manager();
    // During a slide, every routed key and pointer event is dropped, releases included.
    if (!m.current || isSlotRunning(m.transitionSlot)) return nullptr;
    return m.current;
}

void startSlide(int direction)
{
    StateManager &m = manager();
    float w = (float)logicalWidth();
    float h = (float)logicalHeight();
    // Example with an 800x600 logical size: kSlideFromRight starts the new screen at x 800, and
    // the slot eases it to 0. Any other value, kSlideNone included, snaps to 0 and stops the slot
    // without sound.
    switch (direction) {
    case kSlideFromLeft:
        m.offset[0] = -w;
        m.offset[1] = 0.0f;
        break;
    case kSlideFromRight:
        m.offset[0] = w;
        m.offset[1] = 0.0f;
        break;
    case kSlideFromAbove:
        m.offset[0] = 0.0f;
        m.offset[1] = -h;
        break;
    case kSlideFromBelow:
        m.offset[0] = 0.0f;
        m.offset[1] = h;
        break;
    default:
        m.offset[0] = m.offset[1] = 0.0f;
        stopSlot(m.transitionSlot);
        return;
    }
    // Both offset components ease to 0 at rate 0.05. The switch sound plays only when a slide
    // actually starts.
    startEase2(m.transitionSlot, m.offset, 0.0f, 0.0f, 0.05f);
    playSwitchSound();
}

}  // namespace

void lockEvents() { SDL_mutexP(eventMutex()); }
void unlockEvents() { SDL_mutexV(eventMutex()); }

void initStateManager()
{
    StateManager &m = manager();
    addKeyDownHandler(keyDownEntry);
    addKeyUpHandler(keyUpEntry);
    addPointerDownHandler(pointerDownEntry);
    addPointerUpHandler(pointerUpEntry);
    addPointerMoveHandler(pointerMoveEntry);
    setFocusHandler(onApplicationFocus);
    setKeyboardOpener(openKeyboardState);
    // The pool reset comes first, so the slide slot is taken from a fresh pool.
    resetPool(globalAnimPool());
    m.transitionSlot = allocSlot(globalAnimPool());
    m.offset[0] = m.offset[1] = 0.0f;
    // This creates the mutex now on the main thread, before anything can post.
    eventMutex();
    // The value is clamped twice, here and again inside setStepsPerFrame. For example, frameskip 6
    // gives 4 steps.
    setStepsPerFrame(stepsForFrameskip(getInt(settings(), "vid", "frameskip", 1)));
    setLanguageRefreshHook(refreshAllTexts);
}

void shutdownStateManager()
{
    StateManager &m = manager();
    removeKeyDownHandler(keyDownEntry);
    removeKeyUpHandler(keyUpEntry);
    removePointerDownHandler(pointerDownEntry);
    removePointerUpHandler(pointerUpEntry);
    removePointerMoveHandler(pointerMoveEntry);
    setFocusHandler(nullptr);
    setKeyboardOpener(nullptr);
    setLanguageRefreshHook(nullptr);
    m.registry.clear();
    // Each pointer is cleared so that no stale state survives into a later set-up.
    m.current = m.previous = m.returnState = nullptr;
    m.pressReceiver = m.keyReceiver = nullptr;
    m.offset[0] = m.offset[1] = 0.0f;
    stopSlot(m.transitionSlot);
    m.transitionsEnabled = true;
    m.paused = m.pauseKeyEnabled = m.textureReloadKeyEnabled = m.suspended = false;
    m.pointerTexture = nullptr;
    clearStore(m.params);
}

void registerState(GameState *state)
{
    // A duplicate name keeps the first state, and the second registration is ignored without a
    // log.
    if (!state) return;
    const char *name = state->name();
    if (!name || !*name || findState(name)) return;
    manager().registry.insert(name, state);
}

GameState *findState(const char *name)
{
    if (!name) return nullptr;
    return static_cast<GameState *>(manager().registry.find(name));
}

int stateCount() { return (int)manager().registry.count(); }

GameState *stateAt(int index)
{
    // Only negative indices are rejected here; indices past the end are left to valueAt.
    if (index < 0) return nullptr;
    return static_cast<GameState *>(manager().registry.valueAt((uint32_t)index));
}

void loadAllStates()
{
    // Every state queues its resources before the single loadPendingResources call. initialiseOnce
    // then runs only after all of them are loaded.
    for (int i = 0; i < stateCount(); ++i) stateAt(i)->requestResources();
    loadPendingResources();
    for (int i = 0; i < stateCount(); ++i) stateAt(i)->initialiseOnce();
}

void refreshAllTexts()
{
    for (int i = 0; i < stateCount(); ++i) stateAt(i)->refreshTexts();
}

void switchTo(GameState *state, int direction)
{
    if (!state) return;
    StateManager &m = manager();
    // The old state leaves with the same direction the new one slides in from, and it does so
    // before the new state loads.
    if (m.current) m.current->leave(direction);
    // The new state is loaded and initialised before events are delivered. m.current is still the
    // old state here, so deliverEvents treats the old state as current.
    state->requestResources();
    loadPendingResources();
    state->initialiseOnce();
    deliverEvents();
    // Coming back from the virtual keyboard keeps the screen as it was.
    const char *currentName = m.current ? m.current->name() : nullptr;
    bool fromKeyboard = currentName && strcmp(currentName, kStateVKeyb) == 0;
    if (!fromKeyboard) {
        state->enter();
        state->guiRoot()->resetInput();
    }
    // previous becomes the state just left, which is null on the first switch.
    m.previous = m.current;
    m.current = state;
    // With transitions off, the offset snaps to 0 and the switch sound still plays.
    if (!m.transitionsEnabled) {
        m.offset[0] = m.offset[1] = 0.0f;
        stopSlot(m.transitionSlot);
        playSwitchSound();
        return;
    }
    startSlide(direction);
}

void switchTo(const char *name, int direction) { switchTo(findState(name), direction); }

GameState *currentState() { return manager().current; }
GameState *previousState() { return manager().previous; }
void setReturnState(GameState *state) { manager().returnState = state; }
GameState *returnState() { return manager().returnState; }
void setTransitionsEnabled(bool enabled) { manager().transitionsEnabled = enabled; }
bool transitionsEnabled() { return manager().transitionsEnabled; }
bool isTransitionRunning() { return isSlotRunning(manager().transitionSlot); }
float slideOffsetX() { return manager().offset[0]; }
float slideOffsetY() { return manager().offset[1]; }

void postEvent(GameState *state, const GSEvent &event)
{
    // A null target is dropped without a log; only the name overloads log an unknown target.
    if (state) state->pushEvent(event);
}

void postEvent(GameState *state, int id) { postEvent(state, id, 0); }

void postEvent(GameState *state, int id, int param)
{
    // The event is zero-initialised, and only id and arg7 are set. The single int parameter
    // travels in arg7.
    GSEvent event = {};
    event.id = id;
    event.arg7 = param;
    postEvent(state, event);
}

static GameState *postTarget(const char *name)
{
    GameState *state = findState(name);
    // A null name is logged as "(null)" so the format never receives a null string.
    if (!state) logError("State not found : %s", name ? name : "(null)");
    return state;
}

void postEvent(const char *name, const GSEvent &event) { postEvent(postTarget(name), event); }
void postEvent(const char *name, int id) { postEvent(postTarget(name), id); }
void postEvent(const char *name, int id, int param) { postEvent(postTarget(name), id, param); }

void deliverEvents()
{
    for (int i = 0; i < stateCount(); ++i) {
        GameState *state = stateAt(i);
        // Every registered state drains its queue, not just the current one. The flag tells each
        // state whether it is the one on screen.
        state->deliverEvents(state == manager().current);
    }
}

SettingsStore &params() { return manager().params; }

bool isPaused() { return manager().paused; }
void setPaused(bool paused) { manager().paused = paused; }
void setPauseKeyEnabled(bool enabled) { manager().pauseKeyEnabled = enabled; }
void setTextureReloadKeyEnabled(bool enabled) { manager().textureReloadKeyEnabled = enabled; }
bool isSuspended() { return manager().suspended; }
void setSuspended(bool suspended) { manager().suspended = suspended; }

void onApplicationFocus(bool active)
{
    StateManager &m = manager();
    // The suspend flag is set either way. A focus loss pauses all sound before calling the current
    // state's onSuspend. A gain resumes sound without any callback to a state.
    m.suspended = !active;
    if (active) {
        resumeAll();
        return;
    }
    pauseAll();
    if (m.current) m.current->onSuspend();
}

void setPointerTexture(Texture *texture) { manager().pointerTexture = texture; }
Texture *pointerTexture() { return manager().pointerTexture; }

void stateKeyDown(int key)
{
    GameState *state = inputTarget();
    if (!state) return;
    state->routeKeyDown(key);
    // The receiver is recorded only after routing. A press during a slide leaves the previous
    // receiver in place.
    manager().keyReceiver = state;
}

void stateKeyUp(int key)
{
    StateManager &m = manager();
    GameState *state = inputTarget();
    // The key-up goes to the state only if it also took the key-down.
    if (state && state == m.keyReceiver) state->routeKeyUp(key);
    // The developer keys act whatever the state.
    if (key == kKeyPause && m.pauseKeyEnabled)
        m.paused = !m.paused;
    else if (key == kKeyReloadTextures && m.textureReloadKeyEnabled)
        reloadAllTextures();
    else if (key == kKeyQuit)
        requestQuit();
}

void statePointerDown(const PointerEvent &pointer)
{
    GameState *state = inputTarget();
    if (!state) return;
    state->routePointerDown(pointer);
    // This is recorded only when the press was routed, so statePointerUp can pair the release with
    // it.
    manager().pressReceiver = state;
}

void statePointerUp(const PointerEvent &pointer)
{
    GameState *state = inputTarget();
    if (state && state == manager().pressReceiver) state->routePointerUp(pointer);
}

void statePointerMove(const PointerEvent &pointer)
{
    GameState *state = inputTarget();
    // Moves need no matching press; they reach the current state whenever no slide runs.
    if (state) state->routePointerMove(pointer);
}

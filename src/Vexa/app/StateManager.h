// StateManager: keeps every screen for the whole run, finds them by name,
// makes one current, slides between them on a switch, routes input to the
// current one and delivers the events any thread may post to any state.
// It also owns the never-saved parameter store through which a state tells
// the next one what to do.
//
// One instance per process, reached through the plain functions below.
#pragma once

#include "app/GameState.h"

struct SettingsStore;
struct Texture;

// Slide directions of a switch: the new screen comes in from ...
enum {
    kSlideNone = 0,
    kSlideFromLeft = 1,
    kSlideFromRight = 2,
    kSlideFromAbove = 3,
    kSlideFromBelow = 4,
};

// Keys the manager acts on after routing a key release.
enum {
    kKeyPause = 112,           // 'p': toggles the developer pause when enabled
    kKeyReloadTextures = 114,  // 'r': reloads all textures when enabled
    kKeyQuit = 293,            // F12: ends the main loop
};

// Set-up: installs the input callbacks (keys, pointer, focus), resets the global slot pool (its first
// slot becomes the slide slot), creates the event mutex and reads the logic
// steps per frame (`frameskip` of section `vid`, clamped to 1..4).
void initStateManager();
// Forgets every state and resets the manager (tests, tools). States are not deleted.
void shutdownStateManager();

// Registry
void registerState(GameState *state);    // by name(); duplicates and empty names are not added
GameState *findState(const char *name);  // null for unknown or null names
int stateCount();
GameState *stateAt(int index);  // registration order; null outside
void loadAllStates();           // requestResources, one load, initialiseOnce
void refreshAllTexts();         // every state's text bindings

// Switching
void switchTo(GameState *state, int direction);
void switchTo(const char *name, int direction);  // unknown names do nothing
GameState *currentState();
GameState *previousState();
void setReturnState(GameState *state);
GameState *returnState();
void setTransitionsEnabled(bool enabled);
bool transitionsEnabled();
bool isTransitionRunning();  // a slide is in progress
float slideOffsetX();
float slideOffsetY();

// Events (any thread)
void postEvent(GameState *state, const GSEvent &event);
void postEvent(GameState *state, int id);
void postEvent(GameState *state, int id, int param);
void postEvent(const char *name, const GSEvent &event);
void postEvent(const char *name, int id);
void postEvent(const char *name, int id, int param);
void deliverEvents();  // main thread
void lockEvents();     // the one mutex of every queue
void unlockEvents();

// The state-parameter store (never loaded or saved).
SettingsStore &params();

// Developer switches and application focus
bool isPaused();
void setPaused(bool paused);
void setPauseKeyEnabled(bool enabled);
void setTextureReloadKeyEnabled(bool enabled);
bool isSuspended();
void setSuspended(bool suspended);
// The application gained (true) or lost (false) focus: sound resumes or
// pauses, and on a loss the current state gets onSuspend().
void onApplicationFocus(bool active);

// The pointer image loaded at start-up.
void setPointerTexture(Texture *texture);
Texture *pointerTexture();

// Input entry points (installed into the input layer by initStateManager).
void stateKeyDown(int key);
void stateKeyUp(int key);
void statePointerDown(const PointerEvent &pointer);
void statePointerUp(const PointerEvent &pointer);
void statePointerMove(const PointerEvent &pointer);

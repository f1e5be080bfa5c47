// Helpers for the GUI tests: a state that records GUI events, pointer
// records, routing through the state manager and log capture.
#pragma once

#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestUtil.h"
#include "app/GameState.h"
#include "app/StateManager.h"
#include "gui/GenericElement.h"
#include "platform/Input.h"
#include "util/Log.h"

// A screen that keeps every GUI event it receives.
class EventState : public GameState {
public:
    explicit EventState(const char *stateName = "gui-test") : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void onGuiEvent(const GuiEvent &event) override { events.push_back(event); }
    void onPointerUp(const PointerEvent &) override { stateUps++; }

    std::vector<GuiEvent> events;  // in arrival order
    int stateUps = 0;              // releases that hit no element

private:
    std::string name_;
};

// Routes a whole tap (move there, press, release) through the state manager.
inline void tap(float x, float y)
{
    statePointerMove(pointerAt(x, y, 0));
    statePointerDown(pointerAt(x, y));
    statePointerUp(pointerAt(x, y));
}

// A state made current through the state manager for one test.
class CurrentState {
public:
    explicit CurrentState(EventState *state) : state_(state)
    {
        initStateManager();
        registerState(state);
        switchTo(state, kSlideNone);
    }
    ~CurrentState() { shutdownStateManager(); }

private:
    EventState *state_;
};

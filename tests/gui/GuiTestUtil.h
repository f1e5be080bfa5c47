// Helpers for the GUI tests: a state that records GUI events, pointer
// records, routing through the state manager and log capture.
#pragma once

#include <string>
#include <vector>

#include "TestUtil.h"
#include "gui/GenericElement.h"
#include "hl/GameState.h"
#include "hl/Input.h"
#include "hl/StateManager.h"
#include "util/Log.h"

// A screen that keeps every GUI event it receives.
class EventState : public GameState
{
public:
    explicit EventState(const char *stateName = "gui-test") : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void onGuiEvent(const GuiEvent &event) override { events.push_back(event); }
    void onPointerUp(const PointerEvent &) override { stateUps++; }

    std::vector<GuiEvent> events;   // in arrival order
    int stateUps = 0;               // releases that hit no element

private:
    std::string name_;
};

inline PointerEvent pointerAt(float x, float y, int button = 1)
{
    PointerEvent p = {};
    p.x = (int)x;
    p.y = (int)y;
    p.fx = x;
    p.fy = y;
    p.button = button;
    return p;
}

// Routes a whole tap (move there, press, release) through the state manager.
inline void tap(float x, float y)
{
    statePointerMove(pointerAt(x, y, 0));
    statePointerDown(pointerAt(x, y));
    statePointerUp(pointerAt(x, y));
}

// Sends the log to a file while alive; text() returns what was logged since.
class LogCapture
{
public:
    explicit LogCapture(const char *path = "gui-test.log") : path_(path) { openLog(path); }
    ~LogCapture() { closeLog(); }
    std::string text()
    {
        closeLog();
        seen_ += readFile(path_);
        openLog(path_.c_str());
        return seen_;
    }
    int count(const std::string &needle)
    {
        const std::string all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
            n++;
        return n;
    }

private:
    std::string path_;
    std::string seen_;
};

// A state made current through the state manager for one test.
class CurrentState
{
public:
    explicit CurrentState(EventState *state) : state_(state)
    {
        initStateManager();
        registerState(state);
        switchTo(state, 0);
    }
    ~CurrentState() { shutdownStateManager(); }

private:
    EventState *state_;
};

// Helpers for the engine-spine tests: log capture and small states.
#pragma once

#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestUtil.h"
#include "app/GameState.h"
#include "util/Log.h"

// A state that records the operations called on it, in order.
class RecordingState : public GameState {
public:
    // The name is copied into name_, so the state does not depend on the caller's string staying
    // alive.
    explicit RecordingState(const char *stateName) : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void requestResources() override { calls.push_back("requestResources"); }
    void enter() override { calls.push_back("enter"); }
    // The direction is appended to the call name, so leaving with direction 1 records "leave1".
    void leave(int direction) override { calls.push_back("leave" + std::to_string(direction)); }
    void releaseResources() override { calls.push_back("releaseResources"); }
    // Updates and draws are only counted, not added to calls, so calls holds the rest of the
    // operations in order.
    void update() override { ++updates; }
    void create() override { calls.push_back("create"); }
    void draw() override { ++draws; }
    void readSettings() override { calls.push_back("readSettings"); }
    void onSuspend() override { calls.push_back("onSuspend"); }
    // Records the id in calls, the whole event in received, and the last isCurrent and flag, which
    // the queue tests check.
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override
    {
        calls.push_back("event" + std::to_string(event.id));
        received.push_back(event);
        lastIsCurrent = isCurrent;
        lastFlag = flag;
    }
    void onKeyDown(int key) override { calls.push_back("keyDown" + std::to_string(key)); }
    void onKeyUp(int key) override { calls.push_back("keyUp" + std::to_string(key)); }
    void onPointerMove(const PointerEvent &) override { calls.push_back("stateMove"); }
    void onPointerDown(const PointerEvent &) override { calls.push_back("stateDown"); }
    void onPointerUp(const PointerEvent &) override { calls.push_back("stateUp"); }

    std::vector<std::string> calls;  // operations in call order
    std::vector<GSEvent> received;   // delivered events
    int updates = 0;
    int draws = 0;
    bool lastIsCurrent = false;
    int lastFlag = 0;

private:
    std::string name_;
};

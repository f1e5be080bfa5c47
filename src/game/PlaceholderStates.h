// Screens that are registered at start-up but not built yet. Each is an empty
// GameState that carries its registered name and shows that name in the
// middle of the screen, so the program runs end to end; each class is
// replaced by the real screen when it arrives.
#pragma once

#include "hl/GameState.h"

// An empty screen with a fixed registered name.
class PlaceholderState : public GameState {
public:
    explicit PlaceholderState(const char *stateName) : stateName_(stateName) {}
    const char *name() const override { return stateName_; }
    void draw() override;

private:
    const char *stateName_;  // static text, never freed
};

class PlaceholderLoginState : public PlaceholderState {
public:
    PlaceholderLoginState() : PlaceholderState("login-state") {}
};

class PlaceholderOnlineBrowser : public PlaceholderState {
public:
    PlaceholderOnlineBrowser() : PlaceholderState("online-browser") {}
};

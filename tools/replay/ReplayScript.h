// The replay runner's input script: what is held and what happens before
// each logic frame. See README.md for the text format.
#pragma once

#include <string>
#include <vector>

// One step of a script.
struct ReplayCommand {
    enum Kind { Frames, PointerDown, PointerMove, PointerUp, Axis, Button } kind;
    int count;              // Frames: how many frames
    std::vector<int> keys;  // Frames: key codes held during them
    int a;                  // pointer x, axis or button index
    int b;                  // pointer y, button state
    float value;            // axis value
};

struct ReplayScript {
    std::vector<ReplayCommand> commands;
    bool usesJoystick = false;   // AXIS or BUTTON lines present
    long long totalFrames = 0;
};

// Parses the script file; false with a message naming the line on errors.
bool loadReplayScript(const char *path, ReplayScript &script, std::string &error);
bool parseReplayScript(const std::string &text, ReplayScript &script, std::string &error);

// Events as SDL would deliver them: a pointer event of button 1 (type
// SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP) and a key.
void injectPointer(int type, int x, int y);
void injectKey(int code, bool down);

// Turns input device 0 into an 8-axis, 16-button joystick fed by the script.
void makeScriptJoystick();

// Feeds the script into the input layer frame by frame.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const ReplayScript &script) : script_(script) {}
    // Applies everything that happens before the next frame; false when the
    // script has no frame left.
    bool applyNextFrame();
    // Pointer releases so far and the drag (release minus press) of the last.
    int pointerUps() const { return pointerUps_; }
    const int *lastDrag() const { return lastDrag_; }

private:
    void apply(const ReplayCommand &command);
    void holdKeys(const std::vector<int> &keys);

    const ReplayScript &script_;
    size_t next_ = 0;            // next command to apply
    int remaining_ = 0;          // frames left of the running Frames command
    std::vector<int> held_;      // keys held now
    int pointerX_ = 0, pointerY_ = 0;
    int downX_ = 0, downY_ = 0;  // last pointer press
    int lastDrag_[2] = {0, 0};
    int pointerUps_ = 0;
};
